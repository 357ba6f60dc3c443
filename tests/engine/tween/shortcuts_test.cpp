/*
 * Runs the one-call tweens for transforms and sprite renderers on real objects and checks where
 * they pass and where they end. The fixture hangs a unit under a moved, turned and scaled parent,
 * so a shortcut that mixed up world and local space would land somewhere else. Most tests start a
 * tween, step the engine by its length in frames, sixty to the second, and then read the object
 * back. The shake tests read it after every frame, since their path matters as much as their end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Shortcuts.h"
#include "engine/tween/TweenSystem.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

class ShortcutsTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine->AddSystem<TweenSystem>();
        // A moved, turned and scaled parent, so world and local values differ.
        parent = scene().CreateObject("parent");
        // World = (10, 0) + the local position doubled and turned by 90 degrees. Local (1, 5)
        // doubles to (2, 10), turns to (-10, 2) and lands on world (0, 2).
        parent->transform().SetLocalPosition({10, 0, 0});
        parent->transform().SetLocalRotationZ(90);
        parent->transform().SetLocalScale({2, 2, 1});
        unit = scene().CreateObject("unit", parent);
    }
    // Compares axis by axis, so a failure names the axis that is off.
    static void ExpectNear(Vector3 a, Vector3 b) {
        EXPECT_NEAR(a.x, b.x, 1e-4f);
        EXPECT_NEAR(a.y, b.y, 1e-4f);
        EXPECT_NEAR(a.z, b.z, 1e-4f);
    }
    GameObject* parent = nullptr;
    GameObject* unit = nullptr;
};

TEST_F(ShortcutsTest, TransformShortcutsMoveTheRealTransform) {
    struct Case {
        const char* name;
        std::function<Tween(Transform&)> make;
        std::function<void(Transform&)> check;
    };
    const Case cases[] = {
        {"DOMove",
         [](Transform& t) {
             return DOMove(t, {3, 4, 0}, 0.5f);
         },
         [](Transform& t) {
             ExpectNear(t.Position(), {3, 4, 0});
         }},
        {"DOMoveX", [](Transform& t) { return DOMoveX(t, 7, 0.5f); },
         [](Transform& t) {
             // Along the parent's turned axes a move in world x is a change of local y, so this
             // also shows that the single-axis move works in world space.
             ExpectNear(t.Position(), {7, 2, 0});
         }},  // y of the world start kept
        {"DOMoveY", [](Transform& t) { return DOMoveY(t, -1, 0.5f); },
         [](Transform& t) {
             ExpectNear(t.Position(), {0, -1, 0});
         }},
        {"DOLocalMove",
         [](Transform& t) {
             return DOLocalMove(t, {3, 4, 0}, 0.5f);
         },
         [](Transform& t) {
             ExpectNear(t.LocalPosition(), {3, 4, 0});
         }},
        {"DOLocalMoveX", [](Transform& t) { return DOLocalMoveX(t, 5, 0.5f); },
         [](Transform& t) {
             ExpectNear(t.LocalPosition(), {5, 5, 0});
         }},  // local start (1, 5)
        {"DOLocalMoveY", [](Transform& t) { return DOLocalMoveY(t, 3, 0.5f); },
         [](Transform& t) {
             ExpectNear(t.LocalPosition(), {1, 3, 0});
         }},
        {"DOScale", [](Transform& t) { return DOScale(t, 1.5f, 0.5f); },
         [](Transform& t) {
             // The single number goes to all three axes, z included.
             ExpectNear(t.LocalScale(), {1.5f, 1.5f, 1.5f});
         }},
        {"DOScale vector",
         [](Transform& t) {
             return DOScale(t, Vector3{2, 3, 1}, 0.5f);
         },
         [](Transform& t) {
             ExpectNear(t.LocalScale(), {2, 3, 1});
         }},
        {"DORotate", [](Transform& t) { return DORotate(t, 45, 0.5f); },
         [](Transform& t) {
             EXPECT_NEAR(t.RotationZ(), 45, 1e-3f);
             // World 45 less the parent's 90 is -45, which reads back as 315.
             EXPECT_NEAR(t.LocalRotationZ(), 315, 1e-3f);
         }},
        {"DOLocalRotate", [](Transform& t) { return DOLocalRotate(t, 45, 0.5f); },
         [](Transform& t) { EXPECT_NEAR(t.LocalRotationZ(), 45, 1e-3f); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Transform& t = unit->transform();
        // Every case starts from the same pose, whatever the one before left behind. This world
        // position is local (1, 5).
        t.SetPosition({0, 2, 0});
        t.SetLocalRotationZ(0);
        t.SetLocalScale({1, 1, 1});
        Tween tween = c.make(t);
        EXPECT_TRUE(tween.IsActive());
        // Thirty frames are the whole 0.5 s, so the check sees the end value and the tween has
        // already been killed.
        Frames(30);
        c.check(t);
        EXPECT_FALSE(tween.IsActive());
    }
}

TEST_F(ShortcutsTest, RotationTakesTheShortWayUnlessAskedOtherwise) {
    Transform& t = unit->transform();
    struct Case {
        // Each turn lasts one second; atHalf is read after 30 frames and atEnd after 60.
        float from, to;
        RotateMode mode;
        float atHalf, atEnd;
    };
    // From 350 to 10 the short way is 20 degrees up through 0, so halfway reads 0; the long way
    // down would read 180. The last case goes the long way on purpose: 135 at half, where the
    // short way would pass 315.
    const Case cases[] = {
        {350, 10, RotateMode::Fast, 0, 10},
        {10, 350, RotateMode::Fast, 0, 350},
        {0, 720, RotateMode::FastBeyond360, 0, 0},  // two turns: halfway is a full turn
        {0, 270, RotateMode::FastBeyond360, 135, 270},
    };
    for (const auto& c : cases) {
        t.SetLocalRotationZ(c.from);
        DOLocalRotate(t, c.to, 1, c.mode).SetEase(Ease::Linear);
        Frames(30);
        // The small nudge carries an angle just under 360 over to just above 0, so rounding at the
        // wrap does not read as a full turn off. The tolerance is wider than the nudge.
        EXPECT_NEAR(mathf::Repeat360(t.LocalRotationZ() + 1e-3f), c.atHalf, 1e-2f) << c.from << "->" << c.to;
        Frames(30);
        EXPECT_NEAR(t.LocalRotationZ(), c.atEnd, 1e-3f) << c.from << "->" << c.to;
    }
}

TEST_F(ShortcutsTest, RendererShortcutsTweenColourAlphaAndMaterialFloats) {
    auto* renderer = unit->AddComponent<SpriteRenderer>();
    renderer->color = {1, 1, 1, 1};
    DOColor(*renderer, {1, 0, 0, 0.5f}, 0.5f);
    // Linear, so that 15 of its 30 frames give exactly half. The colour tween keeps its default
    // ease and is only checked at its end.
    DOFloat(*renderer, 1, "_FlashAmount", 0.5f).SetEase(Ease::Linear);
    Frames(15);
    EXPECT_NEAR(renderer->GetFloat("_FlashAmount"), 0.5f, 1e-3f);
    Frames(15);
    EXPECT_EQ(renderer->color, (Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(renderer->GetFloat("_FlashAmount"), 1.f);
    DOFade(*renderer, 0, 0.5f);
    Frames(30);
    // The fade changes alpha alone: the red set by the colour tween is still there.
    EXPECT_EQ(renderer->color, (Color{1, 0, 0, 0}));
}

TEST_F(ShortcutsTest, ShortcutsDieWithTheirObject) {
    auto* renderer = unit->AddComponent<SpriteRenderer>();
    Tween fade = DOFade(*renderer, 0, 1);
    Tween move = DOMove(*unit, {5, 5, 0}, 1);
    // Belongs to the parent, which lives on, so it shows that only the destroyed object's tweens
    // end.
    Tween onParent = DOScale(parent, 3.f, 1);
    Frames(10);
    scene().Destroy(unit);
    Frames(1);
    EXPECT_FALSE(fade.IsActive());
    EXPECT_FALSE(move.IsActive());
    EXPECT_TRUE(onParent.IsActive());
    // A null object gives an inactive handle instead of a crash.
    EXPECT_FALSE(DOMove(static_cast<GameObject*>(nullptr), {1, 1, 0}, 1).IsActive());
}

TEST_F(ShortcutsTest, ShakesAndPunchesStayInBoundsAndEndWhereTheyStarted) {
    const Vector3 start{1, 2, 0};
    struct Case {
        const char* name;
        std::function<Tween(Transform&)> make;
        // The furthest the position may get from its start on any frame.
        float bound;
    };
    const Case cases[] = {
        {"shake", [](Transform& t) { return DOShakePosition(t, 0.5f, 0.3f); }, 0.3f},
        {"shake no fade",
         [](Transform& t) {
             return DOShakePosition(t, 0.5f, Vector3{0.3f, 0.1f, 0}, 20, 45, false);
         },
         0.3f},
        {"punch",
         [](Transform& t) {
             return DOPunchPosition(t, {0, 0.5f, 0}, 0.5f, 6, 0.5f);
         },
         0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unit->transform().SetLocalPosition(start);
        c.make(unit->transform());
        float furthest = 0;
        // One frame short of the 30 that make up 0.5 s; the last one is run separately below,
        // because it must put the position back exactly.
        for (int i = 0; i < 29; ++i) {
            Frames(1);
            const Vector3 p = unit->transform().LocalPosition();
            furthest = std::max(furthest, Vector3::Distance(p, start));
            EXPECT_EQ(p.z, 0.f);
        }
        // A lower limit as well, or a tween that never moved the object would pass.
        EXPECT_GT(furthest, 0.05f);
        EXPECT_LE(furthest, c.bound + 1e-4f);
        Frames(1);
        EXPECT_EQ(unit->transform().LocalPosition(), start);
    }

    unit->transform().SetLocalRotationZ(30);
    DOShakeRotation(unit->transform(), 0.5f, 20);
    Frames(10);
    EXPECT_NE(unit->transform().LocalRotationZ(), 30.f);
    Frames(20);
    EXPECT_NEAR(unit->transform().LocalRotationZ(), 30.f, 1e-4f);

    // punching the scale swings past it by the elasticity and comes back
    unit->transform().SetLocalScale({1, 1, 1});
    DOPunchScale(unit->transform(), {0.5f, 0.5f, 0}, 0.5f, 10, 1).SetEase(Ease::Linear);
    float low = 1;
    // The lowest point is searched over all frames, since the test does not fix the frame on which
    // it falls.
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        low = std::min(low, unit->transform().LocalScale().x);
    }
    EXPECT_LT(low, 0.9f);
    EXPECT_EQ(unit->transform().LocalScale(), (Vector3{1, 1, 1}));
}

// The body's local angle in (-180, 180].
float SignedAngle(const GameObject* o) {
    // Angles read back from 0 up to 360, so a swing to -60 shows as 300. Without the sign, a tiny
    // swing below zero would count as a peak of almost 360.
    const float a = o->transform().LocalRotationZ();
    return a > 180 ? a - 360 : a;
}

TEST_F(ShortcutsTest, HurtShakesReachTheirStrength) {
    // The character's and the units' hurt shakes: 0.1 s, strength 60.
    struct Case {
        const char* who;
        int vibrato;
        float randomness;
    };
    const Case cases[] = {{"character", 2, 0}, {"unit", 1, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        unit->transform().SetLocalRotationZ(0);
        // The whole shake is only six frames long. The peak is sampled once a frame, so it reads
        // 60 only if a turning point falls right on a frame.
        DOShakeRotation(unit->transform(), 0.1f, 60, c.vibrato, c.randomness, true);
        float peak = 0;
        for (int i = 0; i < 6; ++i) {
            Frames(1);
            peak = std::max(peak, std::abs(SignedAngle(unit)));
        }
        EXPECT_NEAR(peak, 60, 1e-3f);
        // After the sixth frame the body is upright again; nothing of the shake is left over.
        EXPECT_NEAR(SignedAngle(unit), 0, 1e-4f);
    }
}

TEST_F(ShortcutsTest, ShakeMovesAreEvenlyPacedAndFadeFromTheFullStrength) {
    // 0.5 s with vibrato 10: five moves of 0.1 s, turning every sixth frame,
    // each a quarter of the strength smaller than the one before.
    unit->transform().SetLocalRotationZ(0);
    // Zero randomness keeps the sizes and sides of the swings fixed, so each turn can be checked
    // against a number.
    DOShakeRotation(unit->transform(), 0.5f, 80, 10, 0, true);
    std::vector<float> angles;
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        angles.push_back(SignedAngle(unit));
    }
    // A quarter of 80 is 20, so the turns shrink by 20 each time. The fifth move has no turn of
    // its own: it runs back to zero by frame 30.
    const float expected[] = {80, 60, 40, 20};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        // The first entry is the angle after frame 1, so frame n sits at index n - 1: the first
        // turn, on frame 6, is at index 5.
        const float turn = angles[static_cast<size_t>(6 * (k + 1) - 1)];  // frame 6, 12, 18, 24
        EXPECT_NEAR(std::abs(turn), expected[k], 1e-2f);
        if (k > 0) {
            // A negative product means the two turns lie on opposite sides of zero.
            EXPECT_LT(turn * angles[static_cast<size_t>(6 * k - 1)], 0.f);  // it turned back
        }
        for (int f = 6 * k; f < 6 * (k + 1) - 1; ++f) {  // no further out between the turns
            // A move sets out from the turn before it, so that larger angle is the limit: 80 for
            // the move towards 60. The first move has none before it and is held to its own 80.
            EXPECT_LE(std::abs(angles[static_cast<size_t>(f)]), expected[k > 0 ? k - 1 : 0] + 1e-2f);
        }
    }
    EXPECT_NEAR(angles.back(), 0, 1e-4f);
}

TEST_F(ShortcutsTest, ShakesRepeatForTheSameSeed) {
    auto run = [&](uint64_t seed) {
        // Seeded before the shake is made, so that whatever it draws, at creation or later, comes
        // from the same point of the random sequence.
        Random::Seed(seed);
        // The path holds absolute positions, so two runs can only match if they start from the
        // same place.
        unit->transform().SetLocalPosition({0, 0, 0});
        DOShakePosition(unit->transform(), 0.25f, 1);
        std::vector<Vector3> path;
        for (int i = 0; i < 15; ++i) {
            Frames(1);
            path.push_back(unit->transform().LocalPosition());
        }
        return path;
    };
    const auto first = run(7);
    // Compared exactly, frame by frame. The other seed below must differ, or a shake that ignored
    // the random numbers would pass too.
    EXPECT_EQ(run(7), first);
    EXPECT_NE(run(8), first);
}

}  // namespace
