#pragma once
// Pictures loaded straight into the form the editor starts from: limited to maxSide x maxSide
// keeping their proportions, by the weighted area average of area_fit.h (a picture that fits
// already keeps its size and pixels), always 32 bits per pixel. Each kind is read so that a large
// picture is never whole in memory:
//   JPEG     decoded with libjpeg's scaling to the smallest size still at least as large as the
//            fitted picture, turned by its EXIF orientation, then fitted (baseline files up to
//            kMaxStreamedPixels)
//   PNG, BMP shrunk row by row as they are decoded (up to kMaxStreamedPixels): the same bytes as
//            fitting the whole decoded picture; interlaced PNG and run-length BMP files are
//            decoded whole
//   GIF, WebP, WMF decoded whole (the chosen frame; the metafile's size), then fitted
//   SVG      rendered at the fitted size
// The pixels are those the Load command's conversions give (picture_convert.h) before the fit.
#include <string>

#include "platform/area_fit.h"
#include "platform/picture_convert.h"

namespace quorlen {

LoadedPicture loadFittedJpeg(const std::string& path, int maxSide);
// `maxPixels` lowers the size limit of the row-by-row readers (never raises the whole-picture
// limit of interlaced and run-length files), for callers that want small pictures only.
LoadedPicture loadFittedPng(const std::string& path, int maxSide,
                            std::int64_t maxPixels = kMaxStreamedPixels);
LoadedPicture loadFittedBmp(const std::string& path, int maxSide,
                            std::int64_t maxPixels = kMaxStreamedPixels);

// Any picture the Open dialog accepts, by extension and else by content; `frame` picks a GIF or
// WebP frame (0-based) and is ignored for other kinds.
LoadedPicture loadFittedPicture(const std::string& path, int frame, int maxSide);

}  // namespace quorlen
