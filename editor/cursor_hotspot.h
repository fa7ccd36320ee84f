#pragma once
// Where a cursor's hot spot, given in the pixels of a picture, lands in an image the picture
// road (convert_road.h) makes of that picture.
#include "editor/convert_road.h"
#include "platform/color.h"

namespace quorlen {

// The hot spot `spot` of a `pictureWidth` x `pictureHeight` picture in the `width` x `height`
// image made with `options`: resampled pictures scale it by their placement (the whole image, or
// the fitted and centred part with kept proportions), rounded to the nearest pixel; an unscaled
// picture lies at the top-left corner and keeps it. Always clamped inside the image.
Point HotspotInImage(Point spot, int pictureWidth, int pictureHeight, const ConvertOptions& options,
                     int width, int height);

}  // namespace quorlen
