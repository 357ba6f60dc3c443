// Shows a localization term in the Label of the same object: a designer-set
// label names its text by key ("UI/Start") instead of holding it, so it reads
// in the player's language. The text is looked up each time the object is
// activated, so a panel shows the current language whenever it opens. A key
// the tables do not hold leaves the label's own text and writes an error
// naming the key and the object.
#pragma once
#include <string>

#include "engine/scene/Component.h"

namespace engine {
class Label;
}

namespace quorvane {

class LocalizedLabel : public engine::Component {
public:
    // The localization key of the text.
    std::string term;
    // Rich text around the term, with {0} where the term goes (for example a
    // font material tag); empty shows the term as it is.
    std::string format;

    // Writes the term's text into the label now; false when there is no label
    // on the object or no such term (the label keeps its text).
    bool Apply();

    // Code that styles a label (a grey font material for a button not yet
    // open) styles it here, so the style lasts: with a LocalizedLabel on the
    // label's object, its format becomes `format` and the term is written again
    // (each later activation writes it in that style); without one, or when its
    // term is missing, the label shows `format` filled with `text`.
    static void SetStyle(engine::Label& label, const std::string& format, const std::string& text);

    void VisitFields(engine::Fields& f) override;

protected:
    void OnEnable() override { Apply(); }
};

}  // namespace quorvane
