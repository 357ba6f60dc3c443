// Position, rotation about z and scale of a scene object, local to its parent,
// with the world values derived through the parent chain. Angles are degrees
// and read back in [0, 360).
#pragma once
#include "engine/core/Math.h"

namespace engine {

class GameObject;

// Told of every write of a transform's position (a UI layout rectangle keeps
// its anchored position in step with it).
class TransformListener {
public:
    virtual void OnPositionWritten(Vector3 localPosition) = 0;

protected:
    ~TransformListener() = default;
};

class Transform {
public:
    explicit Transform(GameObject* owner) : m_owner(owner) {}

    Vector3 LocalPosition() const { return m_localPosition; }
    void SetLocalPosition(Vector3 p) {
        m_localPosition = p;
        if (m_listener) m_listener->OnPositionWritten(p);
    }
    float LocalRotationZ() const { return mathf::Repeat360(m_localRotation); }
    void SetLocalRotationZ(float degrees) { m_localRotation = degrees; }
    Vector3 LocalScale() const { return m_localScale; }
    void SetLocalScale(Vector3 s) { m_localScale = s; }

    Vector3 Position() const;
    void SetPosition(Vector3 world);
    float RotationZ() const { return mathf::Repeat360(WorldRotation()); }
    void SetRotationZ(float worldDegrees);
    Vector3 LossyScale() const;

    // Local point of this transform to world space and back.
    Vector3 TransformPoint(Vector3 local) const;
    // A local point of this transform in its parent's space, with the
    // transform standing at `localPosition` (one link of TransformPoint).
    Vector3 PointInParent(Vector3 local, Vector3 localPosition) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    // Direction of the local +y and +x axes in world space.
    Vector2 Up() const;
    Vector2 Right() const;

    GameObject* gameObject() const { return m_owner; }
    Transform* Parent() const;

    // One listener at most; it must outlive its place here or take itself off.
    void SetListener(TransformListener* listener) { m_listener = listener; }
    TransformListener* Listener() const { return m_listener; }

private:
    float WorldRotation() const;
    GameObject* m_owner;
    Vector3 m_localPosition{0, 0, 0};
    float m_localRotation = 0;
    Vector3 m_localScale{1, 1, 1};
    TransformListener* m_listener = nullptr;
};

}  // namespace engine
