// Engine internals of the Windows build: pictures decoded by the system's
// imaging component (WIC). Which formats it reads depends on the codecs
// installed, so the component's own list is asked once.
#pragma once
#include "platform/picture/PictureFormats.h"
#include "platform/picture/PictureSource.h"

namespace qv {

// True where one of the system's decoders claims one of the format's
// extensions.
bool WicDecodes(const TPictureFormat& format);

// Opens the file's bytes with the system's decoder for `format` (the one
// its extension names, as the Linux build picks its library): checks the
// header and sizes and returns a source of 24-bit RGB rows, alpha composed
// over black and a JPEG's EXIF orientation applied. Throws EIEError.
std::unique_ptr<TPictureSource> OpenWicPicture(const TPictureBytes& bytes,
                                               const TPictureFormat& format);

}  // namespace qv
