#pragma once

#include <QIcon>
#include <QPixmap>

// The program's own pictures, drawn in code on a 16 x 16 grid so that they
// stay sharp at any size: the tree's image list (node and state images,
// TreeImages) and the image list of the commands (TCommandInfo::Image).
namespace Icons {

inline constexpr int ActionImageCount = 26;

// One image of a list at `size` pixels; a transparent picture for an index
// that the list leaves unused.
QPixmap TreeImage(int index, int size = 16);
QPixmap ActionImage(int index, int size = 16);
QIcon ActionIcon(int index);

// A tree node's picture: the state image beside the node image, with
// `selectedNodeImage` in the selected state. Made once per combination.
QIcon NodeIcon(int stateImage, int nodeImage, int selectedNodeImage);
// The size of a node picture at 16 pixels per image.
QSize NodeIconSize();

} // namespace Icons
