/*
 * Checks camera projection against values worked out by hand, then the inverse ray, the choice of
 * main camera and the winding of front faces. The fixture builds a scene with one camera for every
 * test and shuts it down afterwards. Screen size is global state that the projection reads, so a
 * test sets it before projecting and TearDown puts it back. Screen points have their origin at the
 * bottom left, with z carrying the depth in world units.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"

namespace nb {
namespace {

// One camera at the origin looking along +Z with a 90 degree vertical view (tan(fov/2) = 1).
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        SceneManager::Shutdown();
        SceneManager::Register("CameraTest", [](Scene& s) {
            SceneObject& o = s.CreateObject("Camera");
            o.AddComponent<Camera>().fieldOfView = 90;
        });
        SceneManager::LoadSceneNow("CameraTest");
        camera = SceneManager::Active().FindComponent<Camera>();
        ASSERT_NE(camera, nullptr);
    }
    void TearDown() override {
        SceneManager::Shutdown();
        // The size is static and outlives the fixture. Tests that set no size of their own, such
        // as the pose test with its 16:9 figures, depend on 1280x720 being put back.
        Screen::width = 1280;
        Screen::height = 720;
    }
    // Borrowed from the active scene and looked up afresh in each SetUp; nothing here deletes it.
    Camera* camera = nullptr;
};

// x and y may be pixel values up to 1280, where neighbouring floats are about 0.0001 apart, so
// they get a looser tolerance than the depth in z.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

TEST_F(CameraTest, ProjectsHandComputedPointsAtTwoScreenSizes) {
    // Viewport x = 0.5 + 0.5 * x / (z * aspect), y = 0.5 + 0.5 * y / z for this camera.
    struct Case {
        int width, height;
        glm::vec3 world, viewport, screen;
    };
    // Second row: the aspect is 16/9, so x = 0.5 + 0.5 * 4 / (8 * 16/9) = 0.640625, which is pixel
    // 820 of 1280. The fourth row has the same point at 4:3: x moves to 0.6875 while y stays
    // 0.625, because the field of view is vertical.
    const Case cases[] = {
        {1280, 720, {0, 0, 10}, {0.5f, 0.5f, 10}, {640, 360, 10}},
        {1280, 720, {4, 2, 8}, {0.640625f, 0.625f, 8}, {820, 450, 8}},
        {1280, 720, {-16, -9, 9}, {0, 0, 9}, {0, 0, 9}}, // the bottom left corner
        {640, 480, {4, 2, 8}, {0.6875f, 0.625f, 8}, {440, 300, 8}},
        {640, 480, {8, 6, 6}, {1, 1, 6}, {640, 480, 6}}, // the top right corner
    };
    for (const Case& c : cases) {
        Screen::width = c.width;
        Screen::height = c.height;
        ExpectNear(camera->WorldToViewportPoint(c.world), c.viewport, "viewport");
        ExpectNear(camera->WorldToScreenPoint(c.world), c.screen, "screen");
    }
}

TEST_F(CameraTest, PointBehindTheCameraHasNegativeDepthAndComesOutMirrored) {
    ExpectNear(camera->WorldToViewportPoint({0, 0, -5}), {0.5f, 0.5f, -5}, "straight behind");
    // (4, 2, -8): divided by a negative depth, x and y land on the other side of the centre.
    ExpectNear(camera->WorldToViewportPoint({4, 2, -8}), {0.359375f, 0.375f, -8}, "behind, up right");
    // Mirrored about the centre (640, 360): the same point in front lands 180 right and 90 up,
    // here 180 left and 90 down.
    ExpectNear(camera->WorldToScreenPoint({4, 2, -8}), {460, 270, -8}, "behind, in pixels");
}

TEST_F(CameraTest, FollowsTheCameraPoseRectAndTarget) {
    // Turned 90 degrees: looking along +X, with its right along -Z.
    camera->transform().SetPosition({1, 2, 3});
    camera->transform().SetEulerAngles({0, 90, 0});
    ExpectNear(camera->WorldToViewportPoint({11, 2, 3}), {0.5f, 0.5f, 10}, "ahead");
    // The offset from the camera is (10, 0, -5), which after the turn means 10 ahead and 5 to the
    // right.
    ExpectNear(camera->WorldToViewportPoint({11, 2, -2}), {0.5f + 0.5f * 5 / (10 * 16.0f / 9), 0.5f, 10},
               "right");

    // The right half of the screen: viewport 0..1 spans pixels 640..1280 and the aspect is 640 / 720.
    camera->transform().SetPosition({0, 0, 0});
    camera->transform().SetEulerAngles({0, 0, 0});
    camera->rect = {0.5f, 0, 0.5f, 1};
    EXPECT_NEAR(camera->aspect(), 640.0f / 720, 1e-6f);
    ExpectNear(camera->WorldToScreenPoint({0, 0, 5}), {960, 360, 5}, "rect centre");
    // At depth 5 the half height is 5 and the half width is 5 * 640 / 720, so this point sits on
    // the lower left corner of the rect, at pixel 640 rather than 0.
    ExpectNear(camera->WorldToScreenPoint({-640.0f / 720 * 5, -5, 5}), {640, 0, 5}, "rect corner");

    // A render texture target: pixels are the texture's, not the screen's.
    camera->rect = {0, 0, 1, 1};
    camera->targetTexture = std::make_shared<RenderTexture>(320, 180);
    // 320x180 is also 16:9, so the viewport point is still (0.640625, 0.625), giving 205 and 112.5
    // pixels.
    ExpectNear(camera->WorldToScreenPoint({4, 2, 8}), {205, 112.5f, 8}, "texture pixels");
}

TEST_F(CameraTest, ScreenPointToRayPassesThroughTheProjectedPoint) {
    camera->transform().SetPosition({0.5f, 1.5f, -2});
    camera->transform().SetEulerAngles({20, 35, 0});
    for (glm::vec3 world : {glm::vec3(1, 0, 3), glm::vec3(-2, 1, 6), glm::vec3(3, 2, 1)}) {
        glm::vec3 screen = camera->WorldToScreenPoint(world);
        Ray ray = camera->ScreenPointToRay(glm::vec2(screen));
        // Walking the origin's distance to the point lands on it only if the direction has unit
        // length, so this checks that too. Measuring from ray.origin avoids assuming where along
        // the line the ray starts.
        glm::vec3 along = ray.origin + ray.direction * glm::distance(ray.origin, world);
        EXPECT_NEAR(glm::distance(along, world), 0, 1e-3f);
    }
}

TEST_F(CameraTest, MainIsTheTaggedCameraElseTheFirstEnabledOne) {
    Scene& scene = SceneManager::Active();
    SceneObject& second = scene.CreateObject("Second");
    Camera& other = second.AddComponent<Camera>();
    // Neither camera is tagged yet, so the one created first wins. The steps below build on each
    // other: a tag beats creation order, a disabled camera loses even when tagged, and with none
    // enabled the result is null.
    EXPECT_EQ(Camera::main(), camera);
    second.tag = "MainCamera";
    EXPECT_EQ(Camera::main(), &other);
    other.SetEnabled(false);
    EXPECT_EQ(Camera::main(), camera);
    camera->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

// Front faces must wind clockwise on screen, which is what the renderer's culling keeps.
TEST_F(CameraTest, FacesTowardTheCameraWindClockwiseOnScreen) {
    auto box = Mesh::Box();
    camera->transform().SetPosition({0, 0, -3});
    int front = 0;
    for (size_t i = 0; i < box->indices.size(); i += 3) {
        glm::vec3 a = box->positions[box->indices[i]], b = box->positions[box->indices[i + 1]],
                  c = box->positions[box->indices[i + 2]];
        // From z = -3 looking along +Z only the face with normal -Z is turned to the camera; the
        // others are skipped.
        if (glm::dot(box->normals[box->indices[i]], glm::vec3(0, 0, -1)) < 0.99f) continue;
        glm::vec3 sa = camera->WorldToScreenPoint(a), sb = camera->WorldToScreenPoint(b),
                  sc = camera->WorldToScreenPoint(c);
        // Twice the signed area of the triangle. Screen y grows upwards, so clockwise comes out
        // negative: (0,0), (0,1), (1,0) gives 0 * 0 - 1 * 1 = -1.
        float signedArea = (sb.x - sa.x) * (sc.y - sa.y) - (sb.y - sa.y) * (sc.x - sa.x);
        EXPECT_LT(signedArea, 0) << "triangle " << i / 3;
        ++front;
    }
    // Guards against a loop that skipped everything; one box face is two triangles.
    EXPECT_EQ(front, 2);
}

} // namespace
} // namespace nb
