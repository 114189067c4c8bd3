// TJPEGImage: a JPEG picture, decoded with libjpeg directly.
#pragma once

#include "Graphic.h"

// Held as its compressed bytes and decoded once, the first time it is drawn; the decoded
// image is kept for later paints. Its size is read from the header without decoding.
class TJPEGImage : public TGraphic {
public:
    void LoadFromBytes(std::vector<std::uint8_t> bytes) override;

    bool Empty() const override { return FData.empty(); }
    int Width() const override;
    int Height() const override;
    const Pixels& Image() override;

    // NOTE: an observation point, not part of the picture's behaviour: how many JPEG
    // decodes this process has made, for the tests and benchmarks that check the
    // "decoded once, at the first draw" rule. The toolkit never reads it.
    static long DecodeCount();

private:
    void ReadSize() const;

    std::vector<std::uint8_t> FData;
    Pixels FImage;
    bool FDecoded = false;
    mutable int FWidth = -1;
    mutable int FHeight = -1;
};
