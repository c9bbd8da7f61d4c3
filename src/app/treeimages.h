#pragma once

#include "model/schemanames.h"

#include <optional>

// Indexes into the tree's image list. Node images: 0/1 a product or
// assembly unit collapsed/expanded (or selected), 2/3 any other item
// (selected: 3). State images tell the kind; the commands test them.
namespace TreeImages {

inline constexpr int ParentClosed = 0;
inline constexpr int ParentOpen = 1;
inline constexpr int Leaf = 2;
inline constexpr int LeafSelected = 3;

inline constexpr int Documents = 2;
inline constexpr int CE = 6;
inline constexpr int Detailes = 7;
inline constexpr int Standartes = 8;
inline constexpr int Materiales = 9;
inline constexpr int Izdelie = 10;
inline constexpr int Shoping = 11;

inline constexpr int Count = 12;

int StateImage(TItemKind kind);
std::optional<TItemKind> KindOfStateImage(int stateImage);

} // namespace TreeImages
