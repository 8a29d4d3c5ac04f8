// The host's side of the exclusion lists: what a node being deleted calls.
#pragma once

class INode;

// Takes the node out of every exclusion list.
void forgetInExclusionLists(INode* node);
