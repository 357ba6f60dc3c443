// The base of the visual effects: an effect knows the template key it was
// made from, so that it can hand itself back to the pool.
#pragma once
#include <string>

#include "engine/scene/Component.h"

namespace quorvane {

class Fx_Base : public engine::Component {
public:
    std::string templateKey;  // designer-set: the key the template is registered under
    const std::string& TemplateKey() const { return templateKey; }

    virtual void Play() = 0;
    virtual void Stop() = 0;
    // Hands the object back to the pool under templateKey.
    virtual void DestroySelf();

    void VisitFields(engine::Fields& f) override;
};

}  // namespace quorvane
