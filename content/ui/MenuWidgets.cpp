/*
 * After the frame's updates, looks up the shown sprite's name and sets the matching caption; an
 * unlisted name leaves the caption as it was.
 */
#include "content/ui/MenuWidgets.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/TextLabel.h"

namespace nb {

void PictureCaption::OnLateFrame() {
    if (!picture || !caption || !picture->sprite) return;
    if (auto it = captions.find(picture->sprite->name); it != captions.end()) caption->text = it->second;
}

} // namespace nb
