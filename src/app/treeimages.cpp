/*
 * Turns an item kind into its state-image index through one switch, and searches
 * Schema::AllKinds() with that same switch for the way back, so the pairs are written only once.
 */
#include "treeimages.h"

namespace TreeImages {

int StateImage(TItemKind kind)
{
    switch (kind) {
    case TItemKind::Izdelie:
        return Izdelie;
    case TItemKind::CE:
        return CE;
    case TItemKind::Detailes:
        return Detailes;
    case TItemKind::Standartes:
        return Standartes;
    case TItemKind::Materiales:
        return Materiales;
    case TItemKind::Shoping:
        return Shoping;
    case TItemKind::Documents:
        return Documents;
    }
    return Documents;
}

std::optional<TItemKind> KindOfStateImage(int stateImage)
{
    // Index 7 gives Detailes, while 0, which no case returns, gives nullopt.
    for (TItemKind kind : Schema::AllKinds())
        if (StateImage(kind) == stateImage)
            return kind;
    return std::nullopt;
}

} // namespace TreeImages
