// Engine internals: an AV1 decoder for libheif that costs a third of the
// memory of the one it brings (HeifAv1Decoder.cpp).
#pragma once
#include <libheif/heif.h>

namespace qv {

// Decodes an 8-bit AV1 picture without alpha into 8-bit RGB planes (4:4:4)
// with that decoder, colours by the container's description where it has
// one, else by the coded one's. Returns null where the decoder cannot (not
// AV1, deeper samples, a colour matrix it does not know, damage): the
// caller then decodes the usual way, which reports any damage.
heif_image* DecodeAv1ToRgbPlanes(const heif_image_handle* handle,
                                 heif_decoding_options* options);

}  // namespace qv
