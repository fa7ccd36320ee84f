#pragma once
// Preview drawing shared by the editor pages: the background tile behind every preview, and the
// icon drawn from a colour image and a mask over it.
#include "platform/bitmap.h"
#include "platform/color.h"

namespace quorlen {

// Copies `tile` again and again from (0, 0) over the whole of `picture`, clipped at its edges.
void TileBackground(Bitmap& picture, const Bitmap& tile);

// Tiles only the rectangle `view` of a conceptual picture tiled from its (0, 0), into `target`
// whose pixel (0, 0) stands for (view.left, view.top). Used to draw part of a large view.
void TileBackgroundPart(Bitmap& target, const Bitmap& tile, Rect view);

// Draws the icon of `colour` and `mask` (255 = transparent) on `target` at (left, top) scaled
// to width x height, as the platform's icon drawing does: (target AND mask) XOR colour, or an
// alpha blend for a 32-bit colour image with any non-zero alpha; enlarging makes each icon pixel
// a block. Returns false, leaving `target` untouched, when no icon can be made (for example
// from empty images).
bool DrawPreviewIcon(Bitmap& target, const Bitmap& mask, const Bitmap& colour, int left, int top,
                     int width, int height);

// The 16 x 16 checkerboard of white and light grey (FFFFFF, CCCCCC) in 8 x 8 cells, 24-bit: the
// initial background tile.
Bitmap DefaultBackgroundTile();

}  // namespace quorlen
