// Control ids of the roll-outs generated from the library's parameter-block declarations: each declared control
// takes the next id, descriptor after descriptor, so that every id is unique within the library.
#pragma once

// Starts at 100.
extern int nextControlId;

// The next control id: the counter's value, which then advances by one.
inline int takeControlId() { return nextControlId++; }
