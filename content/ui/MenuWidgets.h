#pragma once
#include <map>
#include <string>

#include "engine/core/Component.h"

namespace nb {

class Image;
class TextLabel;

// Keeps a button's caption in line with the picture that game code gives the button (the skin
// shop's action button changes only its picture).
class PictureCaption final : public Component {
public:
    Ref<Image> picture;
    Ref<TextLabel> caption;
    std::map<std::string, std::string> captions; // picture name -> caption

    void OnLateFrame() override;
};

} // namespace nb
