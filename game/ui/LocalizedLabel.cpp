/*
 * Looks a term up in the current localization and writes it, wrapped in an optional format, into
 * the label on the same object; activation and SetStyle both go through Apply, whose result tells
 * SetStyle whether it must write the text itself.
 */
#include "game/ui/LocalizedLabel.h"

#include "engine/core/Log.h"
#include "engine/localization/Localization.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Label.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(LocalizedLabel);

void LocalizedLabel::VisitFields(engine::Fields& f) {
    f("term", term);
    f("format", format);
}

bool LocalizedLabel::Apply() {
    engine::GameObject* object = gameObject();
    engine::Label* label = object ? object->GetComponent<engine::Label>() : nullptr;
    const std::string where = object ? object->name() : std::string("?");
    if (!label) {
        engine::Log::Error("LocalizedLabel : no Label on \"" + where + "\" to show \"" + term + "\"");
        return false;
    }
    const engine::Localization* texts = engine::Localization::Current();
    if (!texts || term.empty() || !texts->Has(term)) {
        engine::Log::Error("LocalizedLabel : no text for \"" + term + "\" (on \"" + where + "\")");
        return false;
    }
    const std::string text = texts->Get(term);
    // With format "[{0}]" and text "Start" the label reads "[Start]".
    label->SetText(format.empty() ? text : engine::Localization::Format(format, {text}));
    return true;
}

void LocalizedLabel::SetStyle(engine::Label& label, const std::string& format, const std::string& text) {
    if (LocalizedLabel* localized = label.gameObject()->GetComponent<LocalizedLabel>()) {
        // Stored before Apply runs, so the style outlasts a failed lookup and is used at the next
        // activation.
        localized->format = format;
        if (localized->Apply()) return;
    }
    label.SetText(engine::Localization::Format(format, {text}));
}

}  // namespace quorvane
