// TPicture: holds one picture of any kind, and reads one from a file.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Graphic.h"

class TPicture : public TObject {
public:
    // Opens the file for reading only, reads it whole and takes the picture of the kind
    // its extension tells (see ReadGraphic).
    void LoadFromFile(const std::string& FileName);
    void Assign(std::unique_ptr<TGraphic> graphic);
    std::function<void()> OnChange;

    TGraphic* Graphic() const { return FGraphic.get(); }
    bool Empty() const { return !FGraphic || FGraphic->Empty(); }
    int Width() const { return FGraphic ? FGraphic->Width() : 0; }
    int Height() const { return FGraphic ? FGraphic->Height() : 0; }

private:
    std::unique_ptr<TGraphic> FGraphic;
};
