#pragma once

#include "model/izd.h"
#include "model/pathlist.h"

// A place in the structure tree as a value: the item data of the node and
// its path of ids (the node first, its product last; empty for an item that
// was not taken from the tree). Windows opened for a node keep this, never
// the tree's node itself, so that a rebuilt tree leaves them whole; the
// path finds the place again.
struct TTreeNodeValue
{
    TPathList Path;
    TIzdNode Item;
};
