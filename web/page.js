// The page around the game: arguments from the address, the loading bar, the browser's store for
// saved progress, sound after the first touch, full screen. Loaded before nightbite.js.
"use strict";

(function () {
  const params = new URLSearchParams(location.search);
  const loading = document.getElementById("loading");
  const bar = document.querySelector("#bar > div");
  const status = document.getElementById("status");
  const failure = document.getElementById("failure");
  const savePath = "/save";

  function fail(message) {
    loading.style.display = "flex";
    failure.style.display = "block";
    failure.textContent = message;
    console.error("nightbite: " + message);
  }

  // ?script=win_level_0&seed=7 plays a scenario of the packed content, printing its JSON lines.
  function gameArguments() {
    const args = ["--prefs", savePath + "/prefs.db"];
    const script = params.get("script");
    if (script !== null) {
      if (!/^[A-Za-z0-9_]+$/.test(script)) throw new Error("script \"" + script + "\": a scenario name is letters, digits and _");
      args.push("--headless", "--script", script);
    }
    for (const name of ["seed", "scene", "frames"]) {
      const value = params.get(name);
      if (value !== null) args.push("--" + name, value);
    }
    return args;
  }

  // Saved progress: IndexedDB under /save, read before the game starts and written through after
  // every save (a save made while one is being written is written next).
  let syncing = false, again = false;
  function persistStore() {
    if (syncing) { again = true; return; }
    syncing = true;
    Module.FS.syncfs(false, function (error) {
      syncing = false;
      if (error) console.error("nightbite: the browser store could not be written: " + error);
      else Module.storeWrites = (Module.storeWrites || 0) + 1;
      if (again) { again = false; persistStore(); }
    });
  }

  // The game draws at most two pixels per CSS pixel: a phone's 3x screen would cost more than twice
  // the fill for text and pictures that look the same at arm's length (SDL reads this value).
  const screenRatio = window.devicePixelRatio || 1;
  Object.defineProperty(window, "devicePixelRatio", { get: () => Math.min(screenRatio, 2), configurable: true });

  const downloadShare = 0.7;
  function showProgress(fraction) {
    const percent = Math.round(100 * fraction);
    bar.style.width = percent + "%";
    bar.parentElement.dataset.percent = percent;
    status.textContent = "正在加载… " + percent + "%";
  }

  let args;
  try {
    args = gameArguments();
  } catch (e) {
    fail(e.message);
    return;
  }

  window.Module = {
    canvas: document.getElementById("canvas"),
    arguments: args,
    persistStore: persistStore,
    storeIdle: function () { return !syncing && !again; },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    preRun: [function () {
      Module.FS.mkdir(savePath);
      Module.FS.mount(Module.IDBFS, {}, savePath);
      Module.addRunDependency("browser store");
      Module.FS.syncfs(true, function (error) {
        if (error) console.error("nightbite: the browser store could not be read: " + error);
        Module.removeRunDependency("browser store");
      });
    }],
    // One bar for the whole wait: the download fills most of it (emscripten reports "Downloading
    // data... (loaded/total)"), the models the game reads before its first scene the rest.
    setStatus: function (text) {
      const m = text.match(/\((\d+(?:\.\d+)?)\/(\d+)\)/);
      if (m) showProgress(downloadShare * Number(m[1]) / Number(m[2]));
      else if (text) status.textContent = "正在准备…";
    },
    loadingProgress: function (done, total, what) {
      Module.loadingSeen.push({ done: done, total: total, what: what, at: performance.now() });
      showProgress(downloadShare + (1 - downloadShare) * done / total);
    },
    loadingSeen: [],
    onRuntimeInitialized: function () {
      Module.loadingBegan = performance.now();
      showProgress(downloadShare);
      // A scenario is one of the levels' winning ones (attract/) or one of the page's own.
      const i = args.indexOf("--script");
      if (i >= 0) {
        loading.style.display = "none"; // it draws nothing: its lines go to the console
        const name = args[i + 1];
        const found = ["/content/attract/", "/content/scenarios/"].map((d) => d + name + ".scenario")
          .find((path) => Module.FS.analyzePath(path).exists);
        if (!found) { fail("no scenario \"" + name + "\" in the page"); return; }
        args[i + 1] = found;
      }
      const code = Module.callMain(args);
      if (i >= 0) {
        Module.scenarioEnded = code;
        console.log(JSON.stringify({ page: "scenario ended", status: code }));
      }
    },
    onAbort: function (what) { fail("游戏停止了：" + what); },
    gameFailed: function (message) { fail("游戏内容有误，无法继续：\n" + message); },
    // The loading screen stays up until the first scene has been drawn.
    sceneShown: function (name) {
      document.body.dataset.scene = name;
      if (!failure.textContent) loading.style.display = "none";
    },
  };

  // Browsers start sound only after a touch, a click or a key.
  function startSound() {
    const sdl = Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state !== "running") sdl.audioContext.resume();
  }
  for (const type of ["touchend", "pointerup", "keydown"]) document.addEventListener(type, startSound, true);

  document.getElementById("fullscreen").addEventListener("click", function () {
    const root = document.documentElement;
    if (document.fullscreenElement) { document.exitFullscreen(); return; }
    const request = root.requestFullscreen || root.webkitRequestFullscreen;
    if (!request) return;
    Promise.resolve(request.call(root)).then(function () {
      if (screen.orientation && screen.orientation.lock) return screen.orientation.lock("landscape");
    }).catch(function () { /* refused: the page stays as it is */ });
  });
})();
