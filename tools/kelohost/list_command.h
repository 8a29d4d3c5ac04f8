// The host's default job: load every plug-in library of a folder and list the libraries and their classes.
#pragma once

#include <ostream>
#include <string>

// Prints the table of the libraries that loaded to out and a message for each one skipped to err. Answers the
// program's exit status: 0 when the folder could be read, even if some libraries were skipped.
int listPlugins(const std::string& folder, std::ostream& out, std::ostream& err);
