/*
 * Switches an item between carried and free. Picking it up parents it to the attachment point and
 * destroys its rigid body; dropping it unparents it and adds a new body to the object remembered
 * at start.
 */
#include "game/tasks/HoldItme.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"

namespace nb {

void HoldItme::OnStart() {
    // Remembered now because picking up destroys the body, and the drop must still know which
    // object gets the new one.
    if (rig) rigFather = rig->object();
}

void HoldItme::Hold(SceneObject& user) {
    bool wasHeld = hold;
    hold = !hold;
    if (!wasHeld) {
        object().transform().SetParent(&user.transform(), true);
        if (rig) scene().Destroy(*rig);
        rig = nullptr;
        return;
    }
    // Only this item leaves the attachment point; anything else carried there stays.
    if (object().transform().parent() == &user.transform()) object().transform().SetParent(nullptr, true);
    if (!rigFather) {
        WarnOnce("no rigFather to give a body to");
        return;
    }
    Rigidbody& body = rigFather->AddComponent<Rigidbody>();
    body.useGravity = true;
    // Stored so that the next pickup can destroy this body in turn.
    rig = body;
}

void HoldItme::Describe(Fields& f) {
    f("hold", hold);
    f("rig", rig);
    f("rigFather", rigFather);
    f.Method("Hold", [this](const Json& args) -> Json {
        if (args.size() != 1 || !args[0].is_string())
            throw FieldError("Hold takes the scene path of the attachment point");
        Hold(*ResolveObjectPath(args[0]));
        return nullptr;
    });
}

} // namespace nb
