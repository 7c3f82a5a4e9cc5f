// The editor opened and closed again and again, as hosts do when a user
// shows and hides it, with idle calls and the offline picture requests in
// between, and instances closed while their editor is open. Headless for
// now: a null parent window, and the picture the effect draws off screen.
#include <cstdint>

#include "core/EditorPicture.h"
#include "tests/validator/ValidatorHost.h"

using EditorCycleValidation = ValidatorHost;

namespace {

// The editor's size, as a host learns it.
struct Size {
    int width = 0, height = 0;
};

Size editorSize(AEffect* e) {
    ERect* rect = nullptr;
    if (e->dispatcher(e, effEditGetRect, 0, 0, &rect, 0.0f) != 1 || rect == nullptr)
        return {};
    return {rect->right - rect->left, rect->bottom - rect->top};
}

std::vector<std::uint32_t> picture(AEffect* e) {
    const Size size = editorSize(e);
    std::vector<std::uint32_t> pixels(std::size_t(size.width) * std::size_t(size.height), 0);
    EditorPicture p{VstInt32(sizeof(EditorPicture)), size.width, size.height, size.width, pixels.data()};
    if (e->dispatcher(e, effVendorSpecific, kEditorPictureTag, kEditorDrawPicture, &p, 0.0f) != 1)
        pixels.clear();
    return pixels;
}

}  // namespace

TEST_F(EditorCycleValidation, OpenCloseCyclesKeepTheRectAndThePicture) {
    AEffect* e = create();
    ASSERT_NE(e->flags & effFlagsHasEditor, 0);
    const Size size = editorSize(e);
    ASSERT_GT(size.width, 0);
    ASSERT_GT(size.height, 0);
    const std::vector<std::uint32_t> first = picture(e);
    ASSERT_FALSE(first.empty());
    for (int k = 0; k < 50; ++k) {
        const Size now = editorSize(e);
        ASSERT_EQ(now.width, size.width) << "cycle " << k;
        ASSERT_EQ(now.height, size.height) << "cycle " << k;
        dispatch(e, effEditOpen, 0, 0, nullptr);
        for (int idle = 0; idle < 3; ++idle)
            dispatch(e, effEditIdle);
        dispatch(e, effEditClose);
        if (k % 2 == 1)
            dispatch(e, effEditClose);  // a second close, as some hosts send
        if (k % 10 == 0) {
            ASSERT_EQ(picture(e), first) << "cycle " << k << ": nothing changed, so neither did the picture";
        }
    }
    // Closing the instance with its editor open.
    AEffect* other = create();
    dispatch(other, effEditOpen, 0, 0, nullptr);
    EXPECT_FALSE(picture(other).empty());
    destroy(other);
}
