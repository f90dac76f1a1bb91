package nightbite.test;

import java.util.ArrayList;
import java.util.List;

// Stands in for the app's activity: records every advert call, and hands rewards back from a thread
// of its own, as an advertising network does.
public class TestActivity {
    public static native void onAdReward(String reward);

    private final List<String> calls = new ArrayList<>();
    private Thread lastPoster;

    public synchronized void showBannerAd() { calls.add("showBannerAd"); }
    public synchronized void showInterstitialAd() { calls.add("showInterstitialAd"); }
    public synchronized void watchMoreInfo() { calls.add("watchMoreInfo"); }

    public synchronized void showRewardAd(String reward) {
        calls.add("showRewardAd " + reward);
        if (reward.startsWith("Throw")) throw new IllegalStateException("no advert for " + reward);
        if (reward.startsWith("Grant")) {
            lastPoster = new Thread(() -> onAdReward(reward), "ad-network");
            lastPoster.start();
        }
    }

    // Waits until the thread started by the last granted advert has posted its reward.
    public void awaitReward() throws InterruptedException {
        Thread poster;
        synchronized (this) { poster = lastPoster; }
        if (poster != null) poster.join();
    }

    public synchronized String calls() { return String.join("\n", calls); }
}
