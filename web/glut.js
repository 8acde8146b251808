// glut.js: what the page changes in Emscripten's GLUT, appended to each program's script
// (--post-js), so that it is in place before the program's main calls GLUT. In order: the
// drawing buffer at the screen's resolution and following the canvas, drags that end
// where the button is released, touch, the program's own WebGL 2 context, the keys,
// taking the program off the page when it has ended, and the end of the program.
//
// The program's own context: when glutCreateWindow gets no WebGL 2 context (a browser
// with WebGL 2 turned off, or a graphics driver it will not use), the page's noWebGL2
// hook says so and stops the program there. The page asks nothing of the browser before,
// so the program's context is the only one made.
//
// The keys of the page as the desktop program gets them from freeglut on X (all keys but
// those the page keeps for itself, Module.forProgram: the outside view's). Emscripten's
// GLUT reads the physical key (keyCode) and the Shift key alone: it would hand the program
// 'f' with Caps Lock on, drop every key pressed with Alt or Ctrl, and keep the browser's
// own keys (F5, F11, Tab, Backspace) from the browser. Its key-down handler is replaced
// before the program's glutInit installs it. On the desktop the program gets the character
// X makes of the key, and so it does here:
//
//   - the character the key types, with Shift and Caps Lock (and the keyboard layout)
//     applied: event.key, which the browser has made just as X does;
//   - with Alt held, the same character: X leaves it as it is;
//   - with Ctrl held, the control character: Ctrl+f is 6, Ctrl+t is 20, as X makes them;
//   - the special keys (arrows, Insert, Page Up and Down, Home, End, F1 to F12, Shift,
//     Ctrl and Alt themselves) through the special-key callback, with GLUT's numbers.
//
// Only the keys that would move the page under the program (the arrows, Page Up and Down,
// Home, End, the space bar) or that a browser would take for a search of the page (a plain
// character) lose their default action. Everything else still does what the browser does
// with it: F5 reloads, F11 goes full screen, Tab moves the focus, Ctrl+R reloads, Cmd
// combinations are never the program's (a Mac's Cmd has no key on X).
(() => {
  "use strict";

  const canvas = Module.canvas;
  const Left = 0, Middle = 1, Right = 2, Down = 0, Up = 1;  // GLUT's numbers

  // The program's window is glutInitWindowSize's 512 x 512 pixels, the canvas as many CSS
  // pixels. On a screen with more pixels to a CSS pixel (devicePixelRatio 2, say) the
  // drawing buffer has as many more, so the picture is as sharp as the screen: every size
  // the program gives the canvas is scaled to the screen, and the program gets the scaled
  // size in its reshape callback. A size that already is the drawing buffer's (GLUT's main
  // loop hands the canvas's own size back) stays as it is. A canvas that is not shown (in
  // a folded part of a course page, say) has no size of its own: the size asked for is
  // kept until it is shown.
  function screenSize() {
    const rect = canvas.getBoundingClientRect();
    if (rect.width === 0 || rect.height === 0) return null;
    return { width: Math.round(rect.width * window.devicePixelRatio),
             height: Math.round(rect.height * window.devicePixelRatio) };
  }
  const setCanvasSize = Browser.setCanvasSize;
  let scaled = null;  // the last drawing buffer size made here
  Browser.setCanvasSize = function (width, height, noUpdates) {
    if (!scaled || width !== scaled.width || height !== scaled.height)
      scaled = screenSize() || { width: width, height: height };
    return setCanvasSize.call(this, scaled.width, scaled.height, noUpdates);
  };

  // The drawing buffer follows the canvas after the start too: when the canvas changes
  // its size (a rotated phone, a resized window or frame) or the screen its pixels to a CSS
  // pixel (a browser zoom, a move to another screen), the buffer is made the new size, the
  // program's reshape callback gets it, as a desktop window's does when the window
  // changes, and the frame is drawn at once, before the browser shows the emptied buffer.
  function followCanvas() {
    const size = screenSize();
    if (!size || !GLUT.reshapeFunc || (size.width === canvas.width && size.height === canvas.height))
      return;
    scaled = size;
    setCanvasSize.call(Browser, size.width, size.height, true);
    getWasmTableEntry(GLUT.reshapeFunc)(canvas.width, canvas.height);
    if (GLUT.displayFunc) getWasmTableEntry(GLUT.displayFunc)();
  }
  // The canvas's size in screen pixels changes with either; a browser that does not count
  // them (Safari) tells of the CSS size alone, and of the ratio through matchMedia, which
  // tells of the next change only.
  const resizeObserver = new ResizeObserver(followCanvas);
  try {
    resizeObserver.observe(canvas, { box: "device-pixel-content-box" });
  } catch {
    resizeObserver.observe(canvas);
  }
  let ratioQuery = null;
  function watchRatio() {
    if (ratioQuery) ratioQuery.removeEventListener("change", onRatioChange);
    ratioQuery = window.matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`);
    ratioQuery.addEventListener("change", onRatioChange);
  }
  function onRatioChange() {
    watchRatio();
    followCanvas();
  }
  watchRatio();

  // The mouse in the program's pixels, as on the desktop: a drag of N CSS pixels is one of N
  // pixels of the window, whatever the drawing buffer's size.
  const calculateMouseEvent = Browser.calculateMouseEvent;
  Browser.calculateMouseEvent = function (event) {
    calculateMouseEvent.call(this, event);
    Browser.mouseX *= GLUT.initWindowWidth / canvas.width;
    Browser.mouseY *= GLUT.initWindowHeight / canvas.height;
  };

  function press(button, state) {
    if (GLUT.mouseFunc) getWasmTableEntry(GLUT.mouseFunc)(button, state, Browser.mouseX, Browser.mouseY);
  }

  // A drag ends where its button is released, on the canvas or not, as a drag in a desktop
  // window ends wherever the mouse is then. The canvas keeps the pointer while a button is
  // held (pointer capture), so that the release reaches it from anywhere on the screen. In
  // a frame of another site the browser may still hand the release to the course page;
  // then the next movement over the canvas comes with no button held, and the drag ends
  // there, before the movement reaches GLUT, instead of tumbling the view with no button
  // held. A page that loses the focus (another window, the course page's own click) ends
  // its drags too. The program gets each release as a button up, as from X.
  const ButtonBits = [1, 4, 2];  // event.buttons' bit of GLUT's (the browser's) left, middle, right
  function releaseButtonsNotHeld(held) {
    for (const button of [Left, Middle, Right]) {
      if ((GLUT.buttons & (1 << button)) !== 0 && (held & ButtonBits[button]) === 0) {
        GLUT.buttons &= ~(1 << button);
        press(button, Up);
      }
    }
  }
  function onPointerDown(event) {
    if (event.pointerType !== "touch") canvas.setPointerCapture(event.pointerId);
  }
  function onMouseMove(event) {
    releaseButtonsNotHeld(event.buttons);
  }
  function onBlur() {
    releaseButtonsNotHeld(0);
  }
  canvas.addEventListener("pointerdown", onPointerDown);
  window.addEventListener("mousemove", onMouseMove, true);  // before GLUT's own, added by glutInit
  window.addEventListener("blur", onBlur);

  // Touch, as the mouse on the desktop: one finger drags as the left button (tumble), two
  // fingers moved together as the right one (pan), two fingers spread or pinched as the
  // middle one moved down or up by the change of their distance (zoom: spread brings the
  // scene closer, pinched moves it away, as on a phone's map). Emscripten's GLUT would take
  // every touch for the left button, from a listener that cannot keep the page from
  // scrolling; this one is on the canvas and can. A gesture of two fingers ends with the
  // first finger lifted: the one left on the canvas does nothing until it is lifted too.
  GLUT.touchHandler = () => {};
  let gesture = null;  // { count, button, start: the touches' first state }
  let afterTwoFingers = false;  // a finger still down after a gesture of two
  function inProgram(clientX, clientY) {
    const rect = canvas.getBoundingClientRect();
    return [(clientX - rect.left) * GLUT.initWindowWidth / rect.width,
            (clientY - rect.top) * GLUT.initWindowHeight / rect.height];
  }
  function fingers(touches) {
    const points = Array.from(touches, (t) => inProgram(t.clientX, t.clientY));
    const [a, b] = [points[0], points[1] || points[0]];
    return { x: (a[0] + b[0]) / 2, y: (a[1] + b[1]) / 2, apart: Math.hypot(a[0] - b[0], a[1] - b[1]) };
  }
  function pointer(x, y) {  // whole pixels, as a mouse gives them
    Browser.mouseX = Math.round(x);
    Browser.mouseY = Math.round(y);
  }
  function endGesture() {
    if (gesture && gesture.button !== null) press(gesture.button, Up);
    gesture = null;
  }
  function onTouch(event) {
    event.preventDefault();
    const touches = event.touches;
    if (touches.length === 0) afterTwoFingers = false;
    if (event.type === "touchstart" || (gesture && touches.length !== gesture.count)) {
      if (gesture && gesture.count === 2) afterTwoFingers = true;
      endGesture();
      if (touches.length === 0 || touches.length > 2 || (touches.length === 1 && afterTwoFingers)) return;
      const start = fingers(touches);
      gesture = { count: touches.length, start: start, button: null };
      pointer(start.x, start.y);
      if (touches.length === 1) {
        gesture.button = Left;
        press(Left, Down);
      }
      return;
    }
    if (!gesture) return;
    if (event.type === "touchend" || event.type === "touchcancel") {
      endGesture();
      return;
    }
    const now = fingers(touches);
    const moved = Math.hypot(now.x - gesture.start.x, now.y - gesture.start.y);
    const spread = now.apart - gesture.start.apart;
    if (gesture.button === null) {
      // Two fingers: a pan or a zoom, whichever their first few pixels of movement are.
      if (Math.max(moved, Math.abs(spread)) < 4) return;
      gesture.button = Math.abs(spread) > moved ? Middle : Right;
      press(gesture.button, Down);
    }
    if (gesture.button === Middle) pointer(gesture.start.x, gesture.start.y + spread);
    else pointer(now.x, now.y);
    if (GLUT.motionFunc) getWasmTableEntry(GLUT.motionFunc)(Browser.mouseX, Browser.mouseY);
  }
  const TouchEvents = ["touchstart", "touchmove", "touchend", "touchcancel"];
  for (const type of TouchEvents) canvas.addEventListener(type, onTouch, { passive: false });

  const createContext = Browser.createContext;
  Browser.createContext = function (...args) {
    const context = createContext.apply(this, args);
    if (!context) Module.noWebGL2();
    return context;
  };

  // GLUT's numbers of the special keys, by the browser's name of the key (event.code for
  // the keys that come as a left and a right one).
  const SpecialKeys = {
    F1: 1, F2: 2, F3: 3, F4: 4, F5: 5, F6: 6, F7: 7, F8: 8, F9: 9, F10: 10, F11: 11, F12: 12,
    ArrowLeft: 100, ArrowUp: 101, ArrowRight: 102, ArrowDown: 103,
    PageUp: 104, PageDown: 105, Home: 106, End: 107, Insert: 108,
    ShiftLeft: 112, ShiftRight: 113, ControlLeft: 114, ControlRight: 115,
    AltLeft: 116, AltRight: 117,
  };
  // The keys with a name instead of a character that X gives a character of their own.
  const NamedCharacters = { Backspace: 8, Tab: 9, Enter: 13, Escape: 27, Delete: 127 };
  // The keys whose default action moves the page.
  const PageMovingKeys = new Set([
    "ArrowLeft", "ArrowUp", "ArrowRight", "ArrowDown", "PageUp", "PageDown", "Home", "End", " ",
  ]);

  // The control character X makes of `code` with Ctrl held: the letters and @ [ \ ] ^ _ to
  // 0 to 31, the space to 0; other characters stay as they are.
  function withControl(code) {
    if (code >= 64 && code <= 126) return code & 0x1f;
    if (code === 32) return 0;
    return code;
  }

  // What the program gets for the key-down event: { special: number }, { character:
  // number } or null for a key the program never sees.
  function desktopKey(event) {
    if (event.metaKey) return null;
    const special = SpecialKeys[event.key] || SpecialKeys[event.code];
    if (special) return { special: special };
    let code = null;
    if (NamedCharacters[event.key] !== undefined) code = NamedCharacters[event.key];
    else if (event.key.length === 1 && event.key.charCodeAt(0) < 256) code = event.key.charCodeAt(0);
    if (code === null) return null;
    return { character: event.ctrlKey ? withControl(code) : code };
  }

  GLUT.onKeydown = (event) => {
    if (Module.forProgram && !Module.forProgram(event)) return;  // the page's other keys
    const key = desktopKey(event);
    if (key === null) return;
    const callback = key.special !== undefined ? GLUT.specialFunc : GLUT.keyboardFunc;
    if (!callback) return;
    if (PageMovingKeys.has(event.key) || (!event.ctrlKey && event.key.length === 1))
      event.preventDefault();
    GLUT.saveModifiers(event);
    getWasmTableEntry(callback)(key.special !== undefined ? key.special : key.character,
                                Browser.mouseX, Browser.mouseY);
  };

  // When the program has ended, the page takes it off the canvas and the window (detach),
  // so that nothing of it stays behind when the page starts the program anew: the
  // listeners added here, and those the libraries add while the program's main runs
  // (GLUT's keys and mouse, the canvas's context events), which are recorded then. Once
  // detached, the program gets no input, and its drawing buffer no longer follows.
  const added = [];  // { target, args: [type, listener, options] } of the libraries' listeners
  const targets = [window, document, canvas];
  const beforeMain = typeof addOnPreMain === "function" ? addOnPreMain : (f) => __ATMAIN__.push(f);
  beforeMain(() => {
    for (const target of targets) {
      target.addEventListener = function (...args) {
        added.push({ target: target, args: args });
        return EventTarget.prototype.addEventListener.apply(target, args);
      };
    }
  });
  addOnPostRun(() => {  // just after main (which has left the program to GLUT's event loop)
    for (const target of targets) delete target.addEventListener;
  });
  Module.detach = () => {
    for (const target of targets) delete target.addEventListener;
    for (const listener of added.splice(0)) listener.target.removeEventListener(...listener.args);
    resizeObserver.disconnect();
    if (ratioQuery) ratioQuery.removeEventListener("change", onRatioChange);
    canvas.removeEventListener("pointerdown", onPointerDown);
    window.removeEventListener("mousemove", onMouseMove, true);
    window.removeEventListener("blur", onBlur);
    for (const type of TouchEvents) canvas.removeEventListener(type, onTouch, { passive: false });
    GLUT.displayFunc = GLUT.reshapeFunc = GLUT.mouseFunc = GLUT.motionFunc = null;
    GLUT.keyboardFunc = GLUT.specialFunc = null;
  };

  // The end of the program: every exit() (a quit key, a shader failure) ends in
  // Emscripten's quit_(status, exception), whose own form throws the exception that
  // unwinds the program's call. The page's quit hook takes its place, so that the page
  // says the program has ended. Emscripten up to 3.1.64 put Module.quit there itself;
  // later ones no longer read it, and their Module.onExit is called only where the
  // runtime is shut down at exit, which this build does not do (a GLUT program's runtime
  // must outlive main). quit_ is the step that every release passes through.
  quit_ = Module.quit;
})();
