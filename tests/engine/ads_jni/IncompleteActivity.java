package nightbite.test;

// An activity of an app built without part of the advertising layer: no more-information page, no
// reward callback, and a banner that fails.
public class IncompleteActivity {
    public int calls;

    public void showBannerAd() { ++calls; throw new RuntimeException("banner service down"); }
    public void showInterstitialAd() { ++calls; }
    public void showRewardAd(String reward) { ++calls; }
}
