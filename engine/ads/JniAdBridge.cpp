/*
 * Connects adverts to the Android activity over JNI, in both directions. The constructor keeps a
 * global reference to the activity, looks up its methods once and registers the native reward
 * callback. Call then finds a method by name and invokes it with the calling thread's environment.
 * Rewards come back through OnAdReward, which copies the name and posts it. A JNI failure ends as
 * a log line, and its exception is cleared before the next JNI call.
 */
#include "engine/ads/JniAdBridge.h"

#include <string>

#include "engine/core/Log.h"

namespace nb {

namespace {

// Clears a pending Java exception and logs it with its text; true if there was one.
bool ClearException(JNIEnv* env, std::string_view during) {
    if (!env->ExceptionCheck()) return false;
    jthrowable thrown = env->ExceptionOccurred();
    // Has to come before the lookups below: JNI forbids calls such as FindClass while an exception
    // is pending. The local reference in thrown keeps the object usable for toString.
    env->ExceptionClear();
    std::string text = "an exception";
    if (jclass objectClass = env->FindClass("java/lang/Object")) {
        jmethodID toString = env->GetMethodID(objectClass, "toString", "()Ljava/lang/String;");
        auto description = toString ? static_cast<jstring>(env->CallObjectMethod(thrown, toString)) : nullptr;
        if (env->ExceptionCheck()) {
            // The lookup of toString or the call itself failed; text keeps its default wording.
            env->ExceptionClear();
        } else if (description) {
            if (const char* chars = env->GetStringUTFChars(description, nullptr)) {
                text = chars;
                env->ReleaseStringUTFChars(description, chars);
            }
            env->DeleteLocalRef(description);
        }
        env->DeleteLocalRef(objectClass);
    } else {
        env->ExceptionClear();
    }
    env->DeleteLocalRef(thrown);
    Log("ad bridge: " + std::string(during) + ": " + text);
    return true;
}

// The activity's `onAdReward(String)`, on whatever thread the advertising layer calls it.
void JNICALL OnAdReward(JNIEnv* env, jobject /*classOrActivity*/, jstring reward) {
    if (!reward) {
        Log("ad bridge: onAdReward without a reward name ignored");
        return;
    }
    const char* chars = env->GetStringUTFChars(reward, nullptr);
    if (!chars) { // out of memory: an OutOfMemoryError is pending for the Java caller
        return;
    }
    std::string name = chars;
    env->ReleaseStringUTFChars(reward, chars);
    PostAdReward(std::move(name));
}

} // namespace

JniAdBridge::JniAdBridge(JNIEnv* env, jobject activity) {
    if (env->GetJavaVM(&vm_) != JNI_OK || !activity) {
        Log("ad bridge: no Java VM or no activity; adverts are off");
        // With vm_ and activity_ null and no method ids found, Call returns early and the
        // destructor has nothing to release.
        vm_ = nullptr;
        return;
    }
    activity_ = env->NewGlobalRef(activity);
    jclass type = env->GetObjectClass(activity_);
    for (Method& m : methods_) {
        m.id = env->GetMethodID(type, std::string(m.name).c_str(), m.signature);
        // A failed lookup leaves an exception pending, which must go before the next turn of the
        // loop. One missing method does not stop the search for the others.
        if (ClearException(env, "the activity has no method " + std::string(m.name) + m.signature))
            m.id = nullptr;
    }
    JNINativeMethod reward{const_cast<char*>("onAdReward"), const_cast<char*>("(Ljava/lang/String;)V"),
                           reinterpret_cast<void*>(&OnAdReward)};
    rewardsRegistered_ = env->RegisterNatives(type, &reward, 1) == JNI_OK;
    if (ClearException(env, "the activity declares no native onAdReward(String); no reward can come back"))
        rewardsRegistered_ = false;
    env->DeleteLocalRef(type);
}

JniAdBridge::~JniAdBridge() {
    // At process end the VM may be gone already; then there is nothing left to release.
    if (JNIEnv* env = activity_ ? Env() : nullptr) env->DeleteGlobalRef(activity_);
}

// A JNIEnv belongs to one thread, so it is fetched at each use and not stored. A thread that is
// not attached gets null; it is not attached here.
JNIEnv* JniAdBridge::Env() const {
    if (!vm_) return nullptr;
    void* env = nullptr;
    if (vm_->GetEnv(&env, JNI_VERSION_1_6) == JNI_OK) return static_cast<JNIEnv*>(env);
    return nullptr;
}

int JniAdBridge::methodsFound() const {
    int found = 0;
    for (const Method& m : methods_) found += m.id != nullptr;
    return found;
}

void JniAdBridge::Call(std::string_view method, std::string_view argument) {
    const Method* target = nullptr;
    for (const Method& m : methods_)
        if (m.name == method) target = &m;
    if (!target) {
        Log("ad bridge: no method \"" + std::string(method) + "\"");
        return;
    }
    if (!target->id) return; // missing on the activity: logged when looked up
    JNIEnv* env = Env();
    if (!env) {
        Log("ad bridge: " + std::string(method) + " called on a thread the Java VM does not know");
        return;
    }
    if (method == kShowRewardAd) {
        jstring reward = env->NewStringUTF(std::string(argument).c_str());
        if (ClearException(env, "showRewardAd")) return;
        env->CallVoidMethod(activity_, target->id, reward);
        // A thread that does not return to Java keeps its local references, so the string is
        // released by hand.
        env->DeleteLocalRef(reward);
    } else {
        env->CallVoidMethod(activity_, target->id);
    }
    ClearException(env, std::string(method) + " threw");
}

} // namespace nb
