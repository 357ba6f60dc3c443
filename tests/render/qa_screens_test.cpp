// Home dialogs as a player sees them in a `quorvane shot`: an open dialog
// covers the home character and its projectiles, which stand in the field
// behind the home screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/render/RenderShots.h"
#include "tests/support/EngineFixture.h"

namespace {

bool Near(const render_test::Pixel& a, const render_test::Pixel& b) {
    return std::abs(a.r - b.r) <= 12 && std::abs(a.g - b.g) <= 12 && std::abs(a.b - b.b) <= 12;
}

std::string Text(const render_test::Pixel& p) {
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ")";
}

// With a dialog open, the place of the home character's face shows the
// dialog's plain body, the same colour as a bare spot of that body beside it.
TEST(QaScreens, AnOpenHomeDialogCoversTheHomeCharacter) {
    struct Case {
        const char* dialog;
        const char* open;  // requests that open it, once home is in
        int bareX;         // a bare spot of the dialog's body on the face's row
    };
    const Case cases[] = {
        {"settings", R"({"cmd":"click","name":"settingBtn"})", 60},
        {"items", R"({"cmd":"click","name":"itemsBtn"})", 80},
    };
    // The home character's face, where the field shows it on the home screen.
    const int faceX = 135, faceY = 347;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        testing_support::TempDir dir;
        std::string script = R"({"cmd":"step","frames":150})";
        script.append("\n").append(c.open).append("\n").append(R"({"cmd":"step","frames":40})").append("\n");
        const render_test::Picture picture = render_test::GameShot(dir.path(), script);
        ASSERT_EQ(picture.width, 270);
        const render_test::Pixel face = picture.At(faceX, faceY);
        const render_test::Pixel bare = picture.At(c.bareX, faceY);
        EXPECT_TRUE(Near(face, bare)) << "the character shows through the dialog: " << Text(face)
                                      << " where the body is " << Text(bare);
    }
}

}  // namespace
