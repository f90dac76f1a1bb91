/*
 * Runs JniAdBridge against a real JVM and small Java activities made for testing. Open creates an
 * activity and installs a bridge on it; calls then go from CurrentAdBridge() into Java, and
 * JavaCalls reads back what the activity recorded. Rewards return from Java into the queue and
 * reach the receiver at DeliverAdRewards. The tests share one JNIEnv, which belongs to the thread
 * that started the JVM, so they use it on that thread alone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <jni.h>

#include "engine/ads/JniAdBridge.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

using namespace nb;

namespace {

// A process gets one JVM: the first test makes it, and it lives until the process ends.
JNIEnv* Jvm() {
    // The static keeps the result of the first try, a null after a failed start included, so a JVM
    // that did not start fails each later SetUp as well.
    static JNIEnv* env = [] {
        // The option below points into this string, so it must live until JNI_CreateJavaVM
        // returns.
        std::string classPath = std::string("-Djava.class.path=") + NB_TEST_ACTIVITIES_JAR;
        JavaVMOption options[] = {{const_cast<char*>(classPath.c_str()), nullptr}};
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = 1;
        args.options = options;
        JavaVM* vm = nullptr;
        JNIEnv* made = nullptr;
        if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&made), &args) != JNI_OK) return (JNIEnv*)nullptr;
        return made;
    }();
    return env;
}

std::string ToString(JNIEnv* env, jstring s) {
    const char* chars = env->GetStringUTFChars(s, nullptr);
    std::string out = chars;
    env->ReleaseStringUTFChars(s, chars);
    // This thread was not entered from Java, so no return to Java frees its local references; each
    // one has to be deleted by hand. The caller's `s` is therefore invalid afterwards.
    env->DeleteLocalRef(s);
    return out;
}

class JniAdBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        env = Jvm();
        ASSERT_NE(env, nullptr) << "the JVM did not start";
        previousSink = SetLogSink([this](std::string_view line) { logged.emplace_back(line); });
        SetAdRewardReceiver([this](const std::string& name) {
            received.push_back(name);
            receivedAtFrame = Time::frameCount;
            receivedOn = std::this_thread::get_id();
        });
        ClearAdRewards();
        Time::Reset();
        SceneManager::Shutdown();
    }
    void TearDown() override {
        // The bridge goes first, so that none is installed on the activity when its global
        // reference is deleted.
        InstallAdBridge(nullptr);
        // TearDown also runs after SetUp failed on a null env; activity is still null then, so env
        // is not used.
        if (activity) env->DeleteGlobalRef(activity);
        SetAdRewardReceiver({});
        SetLogSink(previousSink);
        ClearAdRewards();
        SceneManager::Shutdown();
    }
    // Makes an activity of the named test class and installs a JNI bridge on it.
    JniAdBridge& Open(const char* className) {
        jclass type = env->FindClass(className);
        EXPECT_NE(type, nullptr) << className;
        jobject local = env->NewObject(type, env->GetMethodID(type, "<init>", "()V"));
        // A global reference stays valid until TearDown deletes it, whereas the local one is given
        // up two lines on.
        activity = env->NewGlobalRef(local);
        env->DeleteLocalRef(local);
        env->DeleteLocalRef(type);
        auto bridge = std::make_unique<JniAdBridge>(env, activity);
        JniAdBridge& ref = *bridge;
        InstallAdBridge(std::move(bridge));
        return ref;
    }
    jobject CallJava(const char* method, const char* signature) {
        jclass type = env->GetObjectClass(activity);
        jobject result = env->CallObjectMethod(activity, env->GetMethodID(type, method, signature));
        // Deleting the class reference does not touch `result`, which is a local reference that
        // passes to the caller.
        env->DeleteLocalRef(type);
        return result;
    }
    std::string JavaCalls() {
        return ToString(env, static_cast<jstring>(CallJava("calls", "()Ljava/lang/String;")));
    }
    // A frame of the main loop, rewards handed over first, between frames.
    void Frame() {
        DeliverAdRewards();
        SceneManager::RunFrame(1.0f / 60);
    }

    JNIEnv* env = nullptr;
    jobject activity = nullptr;
    std::vector<std::string> received, logged;
    int receivedAtFrame = -1;
    std::thread::id receivedOn;
    LogSink previousSink;
};

TEST_F(JniAdBridgeTest, EachMethodReachesTheActivityWithItsArgument) {
    JniAdBridge& bridge = Open("nightbite/test/TestActivity");
    EXPECT_EQ(bridge.methodsFound(), 4);
    EXPECT_TRUE(bridge.rewardsRegistered());
    // Five cases cover four Java methods, since showRewardAd is tried with and without a reward
    // name. An empty name still reaches Java as an argument, hence the trailing space in
    // "showRewardAd ".
    struct Case {
        std::string_view method;
        const char* argument;
        const char* recorded;
    } cases[] = {
        {kShowBannerAd, "", "showBannerAd"},
        {kShowInterstitialAd, "", "showInterstitialAd"},
        {kShowRewardAd, "UnlockDownBodySkin", "showRewardAd UnlockDownBodySkin"},
        {kShowRewardAd, "", "showRewardAd "},
        {kWatchMoreInfo, "", "watchMoreInfo"},
    };
    // The activity's record grows with each call, so the expected text grows too, one line per
    // case; a call that arrived twice or out of order would show.
    std::string expected;
    for (const Case& c : cases) {
        CurrentAdBridge().Call(c.method, c.argument);
        if (!expected.empty()) expected += '\n'; // not `"\n" + ...`: a false -Wrestrict in GCC 12 at -O3
        expected += c.recorded;
        EXPECT_EQ(JavaCalls(), expected);
    }
    EXPECT_TRUE(logged.empty()) << logged.front();
    EXPECT_TRUE(received.empty()) << "nothing was granted";
}

TEST_F(JniAdBridgeTest, ARewardFromAnotherThreadArrivesOnlyAtTheNextFrameBoundary) {
    Open("nightbite/test/TestActivity");
    Frame();
    Frame();
    CurrentAdBridge().Call(kShowRewardAd, "GrantUnlockLevel");
    CallJava("awaitReward", "()V"); // the network's thread has posted it
    ASSERT_FALSE(env->ExceptionCheck());
    EXPECT_TRUE(received.empty()) << "a reward must not arrive in the middle of a frame";
    SceneManager::RunFrame(1.0f / 60); // a frame's own work hands over nothing
    EXPECT_TRUE(received.empty());
    Frame();
    EXPECT_EQ(received, std::vector<std::string>{"GrantUnlockLevel"});
    // Two frames ran before the call and one after it. The last Frame() delivers before it runs
    // frame 4, so the receiver still reads 3.
    EXPECT_EQ(receivedAtFrame, 3) << "delivered after frame 3, before frame 4";
    EXPECT_EQ(receivedOn, std::this_thread::get_id());
    Frame();
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(JniAdBridgeTest, AnActivityWithoutSomeMethodsIsSurvivedWithLogLines) {
    JniAdBridge& bridge = Open("nightbite/test/IncompleteActivity");
    // Of the four advert methods this class lacks watchMoreInfo, and it has no native onAdReward
    // to register; each gap gives one line as the bridge is built.
    EXPECT_EQ(bridge.methodsFound(), 3);
    EXPECT_FALSE(bridge.rewardsRegistered());
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[0].find("no method watchMoreInfo()V"), std::string::npos) << logged[0];
    EXPECT_NE(logged[1].find("no native onAdReward"), std::string::npos) << logged[1];
    logged.clear();

    // Its absence was logged when the bridge was built, so this call adds no further line.
    CurrentAdBridge().Call(kWatchMoreInfo, "");
    CurrentAdBridge().Call(kShowBannerAd, ""); // throws in Java
    EXPECT_FALSE(env->ExceptionCheck()) << "a Java exception must not be left pending";
    CurrentAdBridge().Call(kShowInterstitialAd, "");
    CurrentAdBridge().Call(kShowRewardAd, "UnlockLevel");
    CurrentAdBridge().Call("showVideoAd", "");
    EXPECT_FALSE(env->ExceptionCheck());

    jclass type = env->GetObjectClass(activity);
    // Three of the five calls reach Java: banner, which counts although it throws, interstitial
    // and reward. watchMoreInfo and showVideoAd do not get there.
    EXPECT_EQ(env->GetIntField(activity, env->GetFieldID(type, "calls", "I")), 3);
    env->DeleteLocalRef(type);
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[0].find("showBannerAd threw: java.lang.RuntimeException: banner service down"),
              std::string::npos)
        << logged[0];
    EXPECT_NE(logged[1].find("no method \"showVideoAd\""), std::string::npos) << logged[1];
}

TEST_F(JniAdBridgeTest, AnExceptionFromARewardedAdvertLeavesTheBridgeWorking) {
    Open("nightbite/test/TestActivity");
    CurrentAdBridge().Call(kShowRewardAd, "ThrowUnlockLevel");
    EXPECT_FALSE(env->ExceptionCheck());
    // The Java exception has become a single log line; one left pending would make the next JNI
    // calls invalid.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("java.lang.IllegalStateException: no advert for ThrowUnlockLevel"),
              std::string::npos)
        << logged[0];
    CurrentAdBridge().Call(kShowBannerAd, "");
    // The throwing call is in the record too, which shows that it reached the activity before it
    // failed.
    EXPECT_EQ(JavaCalls(), "showRewardAd ThrowUnlockLevel\nshowBannerAd");
}

} // namespace
