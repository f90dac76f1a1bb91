/*
 * Exposes a list of sprites as a property made of names, turning sprites into names on reading and
 * looking the names up on writing.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/ui/Sprite.h"

namespace nb {

// A list of pictures described by their registered names.
inline void DescribePictures(Fields& f, const char* name, std::vector<SpriteRef>& pictures) {
    f.Property(
        name,
        [&pictures] {
            std::vector<std::string> names;
            // A null sprite becomes an empty name, which the setter turns back into null, so
            // positions in the list are kept.
            for (const SpriteRef& p : pictures) names.push_back(p ? p->name : std::string());
            return names;
        },
        [&pictures](const std::vector<std::string>& names) {
            std::vector<SpriteRef> found;
            for (const std::string& n : names) {
                SpriteRef p = n.empty() ? nullptr : FindSprite(n);
                if (!n.empty() && !p) throw FieldError("no picture named \"" + n + "\"");
                found.push_back(p);
            }
            // Assigned only after every name has resolved, so an unknown one leaves the old list
            // intact.
            pictures = std::move(found);
        });
}

} // namespace nb
