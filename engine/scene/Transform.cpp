/*
 * Derives world values from local ones by walking the parent chain on each call; nothing is
 * cached, so a moved parent shows at once in its children. A point is scaled, rotated, then
 * translated at each level, and InverseTransformPoint undoes this in the opposite order. The
 * setters for world values convert into the parent's space and store local ones.
 */
#include "engine/scene/Transform.h"

#include "engine/core/DetMath.h"
#include "engine/scene/GameObject.h"

namespace engine {

Transform* Transform::Parent() const {
    GameObject* p = m_owner ? m_owner->Parent() : nullptr;
    return p ? &p->transform() : nullptr;
}

float Transform::WorldRotation() const {
    float r = m_localRotation;
    for (Transform* p = Parent(); p; p = p->Parent()) r += p->m_localRotation;
    return r;
}

Vector3 Transform::LossyScale() const {
    Vector3 s = m_localScale;
    for (Transform* p = Parent(); p; p = p->Parent()) s = Vector3::Scale(s, p->m_localScale);
    return s;
}

// With scale 2, rotation 90 and localPosition (5, 0), the point (1, 0) becomes (2, 0), then (0,
// 2), then (5, 2).
Vector3 Transform::PointInParent(Vector3 local, Vector3 localPosition) const {
    // scale, rotate, translate
    const Vector3 s = Vector3::Scale(local, m_localScale);
    const float rad = m_localRotation * kDeg2Rad;
    const float c = mathf::Cos(rad), sn = mathf::Sin(rad);
    return Vector3{s.x * c - s.y * sn, s.x * sn + s.y * c, s.z} + localPosition;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    // each link of the chain in turn, up to the root
    Vector3 p = local;
    for (const Transform* t = this; t; t = t->Parent()) p = t->PointInParent(p, t->m_localPosition);
    return p;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Transform* parent = Parent();
    // The ancestors' part comes off first, since TransformPoint applies it last.
    Vector3 p = parent ? parent->InverseTransformPoint(world) : world;
    p -= m_localPosition;
    const float rad = -m_localRotation * kDeg2Rad;
    const float c = mathf::Cos(rad), sn = mathf::Sin(rad);
    p = Vector3{p.x * c - p.y * sn, p.x * sn + p.y * c, p.z};
    // An axis scaled to 0 has no inverse, so its coordinate comes back as 0 instead of infinity or
    // NaN.
    auto safe = [](float a, float b) { return b == 0 ? 0.f : a / b; };
    return {safe(p.x, m_localScale.x), safe(p.y, m_localScale.y), safe(p.z, m_localScale.z)};
}

Vector3 Transform::Position() const {
    Transform* parent = Parent();
    return parent ? parent->TransformPoint(m_localPosition) : m_localPosition;
}

void Transform::SetPosition(Vector3 world) {
    Transform* parent = Parent();
    // Goes through the setter so that the listener hears of the write.
    SetLocalPosition(parent ? parent->InverseTransformPoint(world) : world);
}

void Transform::SetRotationZ(float worldDegrees) {
    Transform* parent = Parent();
    // Stored unwrapped: 10 under a parent at 30 gives -20, which LocalRotationZ reads back as 340.
    m_localRotation = worldDegrees - (parent ? parent->WorldRotation() : 0.f);
}

Vector2 Transform::Up() const {
    const float rad = WorldRotation() * kDeg2Rad;
    return {-mathf::Sin(rad), mathf::Cos(rad)};
}

Vector2 Transform::Right() const {
    const float rad = WorldRotation() * kDeg2Rad;
    return {mathf::Cos(rad), mathf::Sin(rad)};
}

}  // namespace engine
