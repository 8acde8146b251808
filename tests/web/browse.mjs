// browse.mjs: opens one of Tarnik's pages in headless Chromium and drives it like a user,
// with the actions of xdrive (tools/xdrive.cpp), so that the same input can be given to
// the desktop program and to the page:
//
//   node browse.mjs build-web/tarnik.html -- key:f*12 drag:left:60:0 shot:/tmp/page.png
//
// The actions begin once the program is set up: once the page shows the text given with
// --ready on the program's standard output (the test hands in the controls' last line,
// the last thing the program prints before its event loop), or without --ready once the
// page shows any of it; or once the page says the program ended.
//
// Actions:
//   key:NAME[*N]              an X key name (f, F, r, t, Up, Down, Left, Right, Insert,
//                             Prior, Next, Home, End, Escape, q, Q, Tab, BackSpace, F1 to
//                             F12, space) pressed N times; the quit keys wait for the page to say
//                             that the program ended (and end the N presses). Caps_Lock turns Caps Lock on or off for
//                             the letters that follow, as on X. NAME may be held with
//                             modifiers: Alt_L+f, Control_L+t, Super_L+r (the Cmd key).
//   default:NAME              presses NAME (as key: does) and records in the report's
//                             "defaults" whether the browser's own action for it was left
//                             alone (true) or prevented by the page (false)
//   drag:BUTTON:DX:DY[:STEPS] left, middle or right, from the canvas centre by DX, DY
//                             pixels in STEPS motion steps (default 10), the very pointer
//                             positions that xdrive's drag sends (tools/XSession.cpp)
//   outside-drag:BUTTON:DX:DY the same drag, begun 20 pixels below the canvas instead
//   lose-context              makes the browser take the canvas's WebGL context away
//   restore-context           and give it back (WEBGL_lose_context); each waits for the
//                             canvas's event and the frame after it
//   touch-drag:DX:DY[:STEPS]  one finger on the canvas (needs --touch), from its centre
//   touch-pan:DX:DY[:STEPS]   two fingers 40 pixels apart about the centre, moved together
//   touch-pinch:D[:STEPS]     two fingers 40 pixels apart, spread by D pixels more
//   touch-pinch-lift:D[:STEPS] the same, then the left finger is lifted and the right one
//                             moved on by D pixels before it is lifted too
//   tap:KEY[*N]               the key pad's button for KEY (f, ArrowUp, PageUp, ...)
//   layout                    records in the report's "layout" where the canvas, the status
//                             and the standard output are (CSS pixels; the outside view's
//                             canvas and the camera panel too, all 0 when hidden), the drawing
//                             buffer's size, the page's, the device pixel ratio, and how many
//                             pixels of the standard output are hidden sideways; each
//                             layout action's record is also kept in "layouts", in order
//   click                     a left click at the canvas centre
//   hover:DX:DY[:STEPS]       moves the mouse with no button held from where it is to the
//                             canvas centre moved by DX, DY, in STEPS steps (default 5)
//   course-tab                the course page's link before the frame gets the focus, and
//                             Tab is pressed once (with --frame)
//   screen:WxH:RATIO[:landscape|portrait]
//                             the browser window becomes W x H CSS pixels at device pixel
//                             ratio RATIO (a browser zoom of Z is W/Z x H/Z at RATIO*Z), turned
//                             as said; waits for the frame after it
//   zoom:in, zoom:out         the browser's zoom, one step (with --x-input: a headless
//                             browser has none), as Ctrl and = or - give it
//   frame-size:WxH            the course page's frame becomes W x H CSS pixels (with --frame)
//   start-again               presses the page's "Start again" button and waits until the
//                             program is set up again
//   count-memories            records in "wasmMemories" how many of the WebAssembly
//                             memories the page made are still alive after a garbage
//                             collection
//   shot:FILE.png             the canvas's pixels as PNG (at --scale 2, twice as wide)
//   view-drag:BUTTON:DX:DY[:STEPS]
//                             a drag on the outside view's canvas, from its centre
//   view-wheel:N              N steps of the wheel over the outside view (positive: closer)
//   view-key:NAME             NAME pressed with the outside view's canvas focused
//   view-shot:FILE.png        the outside view's pixels as PNG
//   outside-switch            clicks the switch that shows or hides the outside view
//   camera                    records the camera panel's numbers in the report's "camera"
//                             (by the name of each number: eye.x, u.length, u·v, view.0.3),
//                             the names of the marked ones, space-separated, in
//                             "cameraMarked", and its sentences, a line each, in "cameraFaults"
//   page:FILE.png             the whole page as PNG (for the README's picture)
//
// Each action waits for the frame it causes: a GLUT redisplay in the browser draws in the
// next animation frame, so after every input event the driver waits for one animation
// frame to pass.
//
// --viewport WxH gives the browser window's inner size (default 760x600), --scale the
// screen's device pixel ratio (default 1), --touch makes it a touch screen (Chromium's
// mobile emulation).
//
// In a course page's frame: --frame KIND puts the page into a frame of a course page
// (1000 x 1000 CSS pixels, below a heading and a link, above 3000 pixels of text, so that
// the course page can scroll), served with the page's folder from two servers on this
// machine's loopback address. KIND is
//   cross-site   the course page from http://127.0.0.1:PORT, the page from
//                http://localhost:OTHERPORT (another site: Chromium runs the frame in a
//                process of its own)
//   same-site    the page from the course page's own origin
//   data, blob, srcdoc
//                the page's file (a one-file page) as a data: address, as a blob: address
//                the course page makes of it, or as the frame's srcdoc
// --sandbox VALUE gives the frame that sandbox attribute (allow-scripts, say). The report
// then has "course": the course page's scroll position (scrollX, scrollY) and the size
// messages it got from the page (sizes), and the actions act on the frame's page.
//
// Real input: --x-input XSEND runs a headed Chromium on the X server of DISPLAY (the
// tests' virtual one), and gives every mouse action and key through XTEST with the
// program XSEND (tests/web/XSend.cpp), as a user's mouse and keyboard would.
//
// Faults the page must explain: --from-file opens it as file://, --without FILE serves no
// FILE (404), --damaged FILE serves its first half only, --no-webgl2 makes every WebGL 2
// context creation fail, --csp POLICY serves the page with that Content-Security-Policy,
// --no-javascript turns JavaScript off. --slow FILE serves FILE in ten parts, 100 ms apart.
//
// The page's folder is served from a made-up origin through the browser's request
// interception, so no port is opened. The report, written to standard output as JSON:
//   { "stdout", "stderr": the page's two text blocks, "status": its status line,
//     "ended": whether the page says the program ended, "errors": script errors and
//     console errors, "shots": the PNG files written, "defaults": see default:,
//     "capsLock": whether Caps Lock was left on, "readyMs": the milliseconds from the
//     page's request to the first frame after the program was set up, "webglContexts":
//     how many WebGL contexts the page made, "focus": whether the canvas has the focus at
//     the end, "statuses": every text the status showed, "text": the page's visible text }
// Exits with 0 when every action worked, 1 otherwise (the report is written anyway).
import { chromium } from "playwright-core";
import { execFile } from "node:child_process";
import { readFile, writeFile } from "node:fs/promises";
import http from "node:http";
import path from "node:path";
import { promisify } from "node:util";

const usage = "usage: node browse.mjs PAGE.html [--timeout SECONDS] [--ready TEXT] " +
    "[--from-file] [--without FILE] [--damaged FILE] [--no-webgl2] [--csp POLICY] " +
    "[--no-javascript] [--slow FILE] [--viewport WxH] " +
    "[--scale RATIO] [--touch] [--frame KIND] [--sandbox VALUE] [--x-input XSEND] -- ACTION...";
const FrameKinds = new Set(["cross-site", "same-site", "data", "blob", "srcdoc"]);
const Origin = "http://tarnik.test";

function parseArguments(argv) {
    const separator = argv.indexOf("--");
    const options = separator < 0 ? argv : argv.slice(0, separator);
    const actions = separator < 0 ? [] : argv.slice(separator + 1);
    let page = null;
    let timeout = 60;
    let ready = "";
    const faults = { fromFile: false, without: null, damaged: null, noWebGL2: false, csp: null,
                     noJavaScript: false, slow: null };
    const screen = { width: 760, height: 600, scale: 1, touch: false };
    const embedding = { frame: null, sandbox: null, xInput: null };
    for (let i = 0; i < options.length; ++i) {
        if (options[i] === "--timeout") timeout = Number(options[++i]);
        else if (options[i] === "--ready" && i + 1 < options.length) ready = options[++i];
        else if (options[i] === "--from-file") faults.fromFile = true;
        else if (options[i] === "--without" && i + 1 < options.length) faults.without = options[++i];
        else if (options[i] === "--damaged" && i + 1 < options.length) faults.damaged = options[++i];
        else if (options[i] === "--no-webgl2") faults.noWebGL2 = true;
        else if (options[i] === "--csp" && i + 1 < options.length) faults.csp = options[++i];
        else if (options[i] === "--no-javascript") faults.noJavaScript = true;
        else if (options[i] === "--slow" && i + 1 < options.length) faults.slow = options[++i];
        else if (options[i] === "--viewport" && /^\d+x\d+$/.test(options[i + 1] || ""))
            [screen.width, screen.height] = options[++i].split("x").map(Number);
        else if (options[i] === "--scale") screen.scale = Number(options[++i]);
        else if (options[i] === "--touch") screen.touch = true;
        else if (options[i] === "--frame" && FrameKinds.has(options[i + 1])) embedding.frame = options[++i];
        else if (options[i] === "--sandbox" && i + 1 < options.length) embedding.sandbox = options[++i];
        else if (options[i] === "--x-input" && i + 1 < options.length) embedding.xInput = options[++i];
        else if (!page && !options[i].startsWith("-")) page = options[i];
        else throw new Error(usage);
    }
    if (!page || !(timeout > 0) || !(screen.scale > 0)) throw new Error(usage);
    if (embedding.sandbox !== null && !embedding.frame) throw new Error(usage);
    return { page: path.resolve(page), timeout, ready, faults, screen, embedding, actions };
}

// X key names (as xdrive takes them) to the browser's key names.
const Keys = {
    Up: "ArrowUp", Down: "ArrowDown", Left: "ArrowLeft", Right: "ArrowRight",
    Insert: "Insert", Prior: "PageUp", Next: "PageDown", Home: "Home", End: "End",
    Escape: "Escape", space: "Space",
};
const Modifiers = { Alt_L: "Alt", Control_L: "Control", Super_L: "Meta" };
// The key to press for NAME, with Caps Lock on or off: Playwright's key "F" alone is an F
// typed without Shift, as Caps Lock types it.
function browserKey(chord, capsLock) {
    const parts = chord.split("+");
    const name = parts.pop();
    const held = parts.map((modifier) => {
        if (!Modifiers[modifier]) throw new Error(`unknown modifier "${modifier}"`);
        return Modifiers[modifier] + "+";
    }).join("");
    if (Keys[name]) return held + Keys[name];
    if (/^F([1-9]|1[0-2])$/.test(name) || name === "Tab") return held + name;
    if (name === "BackSpace") return held + "Backspace";
    if (/^[0-9]$/.test(name)) return held + name;
    if (/^[a-z]$/.test(name)) return held + (capsLock ? name.toUpperCase() : name);
    if (/^[A-Z]$/.test(name) && !capsLock) return held + "Shift+" + name;  // as xdrive holds Shift for it
    throw new Error(`unknown key "${chord}"${capsLock ? " with Caps Lock on" : ""}`);
}
const QuitKeys = new Set(["q", "Q", "Escape"]);

const Buttons = { left: "left", middle: "middle", right: "right" };

// C's lround: halves away from zero (Math.round takes -2.5 to -2).
function lround(value) {
    return Math.sign(value) * Math.floor(Math.abs(value) + 0.5);
}

// Lets one animation frame pass: whatever the last input event asked to be drawn has
// been drawn when it resolves. `doc` is the program's page (a Playwright Frame).
async function nextFrame(doc) {
    await doc.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
}

async function waitEnded(doc, timeout) {
    await doc.waitForFunction(
        () => document.getElementById("status").classList.contains("ended"), null,
        { timeout: timeout * 1000 });
}

// Set up: the ready text (or, without one, any output) or an ending is on the page.
async function waitReady(doc, ready, timeout) {
    await doc.waitForFunction((text) => {
        if (document.readyState === "loading" || !document.getElementById("status")) return false;
        const output = document.getElementById("stdout").textContent;
        return (text ? output.includes(text) : output !== "") ||
            document.getElementById("status").classList.contains("ended");
    }, ready, { timeout: timeout * 1000 });
    await nextFrame(doc);
}

// The mouse and the keyboard: the browser's own input (Chromium's DevTools protocol, which
// Playwright speaks), or real X input through XSEND. Positions are CSS pixels of the
// browser window's page.
function browserInput(page) {
    return {
        move: (x, y) => page.mouse.move(x, y),
        down: (button) => page.mouse.down({ button: button }),
        up: (button) => page.mouse.up({ button: button }),
        press: (xName, capsLock) => page.keyboard.press(browserKey(xName, capsLock)),
    };
}

// With real X input each event is waited for until one of the pages in the window has had
// it (counted by `counted`), or for a second at most: the X server hands it to Chromium,
// which hands it to a page later.
async function xInput(page, xsend, docs) {
    const run = promisify(execFile);
    // Where the page's (0, 0) is on the screen: the window has no frame of a window manager,
    // so its borders are the same all round, and Chromium's bars are above the page.
    const [left, top] = await page.evaluate(() => {
        const side = (window.outerWidth - window.innerWidth) / 2;
        return [window.screenX + side, window.screenY + window.outerHeight - window.innerHeight - side];
    });
    for (const doc of docs) await doc.evaluate(countInput);
    const count = async () => {
        let sum = 0;
        for (const doc of docs) sum += await doc.evaluate(() => window.inputEvents).catch(() => 0);
        return sum;
    };
    const send = async (action) => {
        const before = await count();
        await run(xsend, [action]);
        for (const start = Date.now(); Date.now() - start < 1000 && (await count()) === before;)
            await new Promise((resolve) => setTimeout(resolve, 10));
    };
    const XButtons = { left: 1, middle: 2, right: 3 };
    return {
        move: (x, y) => send(`move:${Math.round(left + x)}:${Math.round(top + y)}`),
        down: (button) => send(`down:${XButtons[button]}`),
        up: (button) => send(`up:${XButtons[button]}`),
        press: (xName, capsLock) => {
            if (capsLock) throw new Error(`--x-input gives no Caps Lock (${xName})`);
            return send(`key:${xName}`);
        },
    };
}
// Counts in window.inputEvents the mouse and key events that reach this page.
function countInput() {
    if (window.inputEvents !== undefined) return;
    window.inputEvents = 0;
    for (const type of ["mousemove", "mousedown", "mouseup", "keydown", "keyup"])
        window.addEventListener(type, () => ++window.inputEvents, true);
}

async function runAction(session, action, report, timeout) {
    const { page, doc, canvas, input } = session;
    const colon = action.indexOf(":");
    const verb = colon < 0 ? action : action.slice(0, colon);
    const rest = colon < 0 ? "" : action.slice(colon + 1);
    if (verb === "key" && rest === "Caps_Lock") {
        report.capsLock = !report.capsLock;
    } else if (verb === "default" && rest) {
        // The last key down that is no modifier: those of a combination come first.
        await doc.evaluate(() => {
            if (window.lastKeyDefaultLeft !== undefined) return;
            window.addEventListener("keydown", (event) => {
                if (!["Alt", "Control", "Meta", "Shift"].includes(event.key))
                    window.lastKeyDefaultLeft = !event.defaultPrevented;
            });
        });
        await input.press(rest, report.capsLock);
        await nextFrame(doc);
        report.defaults[rest] = await doc.evaluate(() => window.lastKeyDefaultLeft);
    } else if (verb === "key" && rest) {
        const [name, count] = rest.split("*");
        const times = count === undefined ? 1 : Number(count);
        browserKey(name, report.capsLock);  // a known key
        for (let i = 0; i < times; ++i) {
            await input.press(name, report.capsLock);
            if (QuitKeys.has(name)) {
                await waitEnded(doc, timeout);
                break;
            }
            await nextFrame(doc);
        }
    } else if (verb === "drag" || verb === "outside-drag") {
        const p = rest.split(":");
        if ((p.length !== 3 && p.length !== 4) || !Buttons[p[0]])
            throw new Error("drag needs BUTTON:DX:DY[:STEPS]");
        const [dx, dy] = [Number(p[1]), Number(p[2])];
        const steps = p.length === 4 ? Number(p[3]) : 10;
        const box = await canvas.boundingBox();
        const at = (x, y) => [box.x + x, box.y + y];
        const x0 = Math.floor(box.width / 2);
        const y0 = verb === "drag" ? Math.floor(box.height / 2) : box.height + 20;
        const x1 = x0 + dx, y1 = y0 + dy;
        await input.move(...at(x0, y0));
        await input.down(Buttons[p[0]]);
        let lastX = x0, lastY = y0;
        for (let i = 1; i <= steps; ++i) {
            const x = x0 + lround((x1 - x0) * i / steps);
            const y = y0 + lround((y1 - y0) * i / steps);
            if (x === lastX && y === lastY) continue;
            await input.move(...at(x, y));
            await nextFrame(doc);
            lastX = x;
            lastY = y;
        }
        await input.up(Buttons[p[0]]);
        session.mouse = at(x1, y1);
    } else if (verb === "click") {
        const box = await canvas.boundingBox();
        session.mouse = [box.x + Math.floor(box.width / 2), box.y + Math.floor(box.height / 2)];
        await input.move(...session.mouse);
        await input.down("left");
        await input.up("left");
        await nextFrame(doc);
    } else if (verb === "hover" && rest) {
        const p = rest.split(":").map(Number);
        const steps = p[2] || 5;
        if (!Number.isFinite(p[0]) || !Number.isFinite(p[1])) throw new Error("hover needs DX:DY[:STEPS]");
        const box = await canvas.boundingBox();
        const [x1, y1] = [box.x + Math.floor(box.width / 2) + p[0], box.y + Math.floor(box.height / 2) + p[1]];
        const [x0, y0] = session.mouse || [x1, y1];
        for (let i = 1; i <= steps; ++i) {
            await input.move(x0 + lround((x1 - x0) * i / steps), y0 + lround((y1 - y0) * i / steps));
            await nextFrame(doc);
        }
        session.mouse = [x1, y1];
    } else if (verb === "course-tab") {
        if (!session.course) throw new Error("course-tab needs --frame");
        await session.course.focus("#before");
        await input.press("Tab", false);
        await nextFrame(doc);
    } else if (verb === "screen" && rest) {
        const m = /^(\d+)x(\d+):([\d.]+)(?::(landscape|portrait))?$/.exec(rest);
        if (!m) throw new Error("screen needs WxH:RATIO[:landscape|portrait]");
        const [width, height, ratio] = [Number(m[1]), Number(m[2]), Number(m[3])];
        // The session stays open: the browser drops what it set when it closes.
        session.screenSession = session.screenSession || await page.context().newCDPSession(page);
        await session.screenSession.send("Emulation.setDeviceMetricsOverride", {
            width: width, height: height, deviceScaleFactor: ratio, mobile: session.touch,
            screenOrientation: m[4] ? { type: m[4] === "landscape" ? "landscapePrimary" : "portraitPrimary",
                                        angle: m[4] === "landscape" ? 90 : 0 } : undefined,
        });
        await nextFrame(doc);
        await nextFrame(doc);
    } else if (verb === "zoom" && (rest === "in" || rest === "out")) {
        // The browser's own zoom, with its keys (Ctrl and = or -): real input only, since a
        // headless browser has no zoom. Waits until the page has the new ratio.
        if (!session.xInput) throw new Error("zoom needs --x-input");
        const ratio = await doc.evaluate(() => window.devicePixelRatio);
        await input.press(rest === "in" ? "Control_L+equal" : "Control_L+minus", false);
        await doc.waitForFunction((before) => window.devicePixelRatio !== before, ratio, { timeout: 5000 });
        await nextFrame(doc);
        await nextFrame(doc);
    } else if (verb === "frame-size" && rest) {
        const m = /^(\d+)x(\d+)$/.exec(rest);
        if (!m || !session.course) throw new Error("frame-size needs WxH and --frame");
        await session.course.evaluate(([width, height]) => {
            const frame = document.getElementById("frame");
            frame.width = width;
            frame.height = height;
        }, [m[1], m[2]]);
        await nextFrame(doc);
        await nextFrame(doc);
    } else if (verb === "start-again") {
        await doc.locator("#again").click();
        await waitReady(doc, session.ready, timeout);
    } else if (verb === "count-memories") {
        const cdp = await page.context().newCDPSession(page);
        await cdp.send("HeapProfiler.collectGarbage");
        await cdp.detach();
        report.wasmMemories = await doc.evaluate(() => window.wasmMemories.filter((m) => m.deref()).length);
    } else if (verb === "lose-context" || verb === "restore-context") {
        // Resolves once the canvas has had the event: the page's and the program's handlers,
        // added before this one, have run. A lost context hands out no extensions: the one
        // that lost it restores it.
        await doc.evaluate((lose) => new Promise((resolve) => {
            const canvas = document.getElementById("canvas");
            canvas.addEventListener(lose ? "webglcontextlost" : "webglcontextrestored",
                                    () => resolve(), { once: true });
            if (lose) {
                window.contextLoser = canvas.getContext("webgl2").getExtension("WEBGL_lose_context");
                window.contextLoser.loseContext();
            } else {
                window.contextLoser.restoreContext();
            }
        }), verb === "lose-context");
        await nextFrame(doc);
    } else if (verb === "touch-pinch-lift") {
        // Two fingers 40 pixels apart spread by D more, then the left one is lifted and the
        // right one moves on by D, in STEPS steps each.
        const p = rest.split(":").map(Number);
        const [d, steps] = [p[0], p[1] || 10];
        if (!Number.isFinite(d)) throw new Error("touch-pinch-lift needs D[:STEPS]");
        const box = await canvas.boundingBox();
        const cx = box.x + Math.floor(box.width / 2), cy = box.y + Math.floor(box.height / 2);
        const right = (i) => ({ x: cx + 20 + lround(d * i / steps), y: cy, id: 1 });
        const cdp = await page.context().newCDPSession(page);
        const touch = async (type, touchPoints) => {
            await cdp.send("Input.dispatchTouchEvent", { type: type, touchPoints: touchPoints });
            await nextFrame(doc);
        };
        await touch("touchStart", [{ x: cx - 20, y: cy, id: 0 }, right(0)]);
        for (let i = 1; i <= steps; ++i) await touch("touchMove", [{ x: cx - 20, y: cy, id: 0 }, right(i)]);
        await touch("touchEnd", [{ x: cx - 20, y: cy, id: 0 }]);  // the points it names are lifted
        for (let i = 1; i <= steps; ++i) await touch("touchMove", [right(steps + i)]);
        await touch("touchEnd", []);
        await cdp.detach();
    } else if (verb === "touch-drag" || verb === "touch-pan" || verb === "touch-pinch") {
        // Fingers on the canvas, through real touch events. One finger from the centre by
        // DX, DY; two fingers 40 pixels apart about the centre, both moved by DX, DY; or
        // two fingers spread apart by D more (the right one moving), in STEPS steps.
        const p = rest.split(":").map(Number);
        const [dx, dy, steps] = verb === "touch-pinch" ? [p[0], 0, p[1] || 10] : [p[0], p[1], p[2] || 10];
        if (![dx, dy, steps].every(Number.isFinite)) throw new Error(`${verb} needs numbers`);
        const box = await canvas.boundingBox();
        const cx = box.x + Math.floor(box.width / 2), cy = box.y + Math.floor(box.height / 2);
        const at = (i) => {
            const mx = lround(dx * i / steps), my = lround(dy * i / steps);
            if (verb === "touch-drag") return [{ x: cx + mx, y: cy + my, id: 0 }];
            if (verb === "touch-pan") return [{ x: cx - 20 + mx, y: cy + my, id: 0 }, { x: cx + 20 + mx, y: cy + my, id: 1 }];
            return [{ x: cx - 20, y: cy, id: 0 }, { x: cx + 20 + mx, y: cy, id: 1 }];
        };
        const cdp = await page.context().newCDPSession(page);
        await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: at(0) });
        await nextFrame(doc);
        for (let i = 1; i <= steps; ++i) {
            await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: at(i) });
            await nextFrame(doc);
        }
        await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
        await nextFrame(doc);
        await cdp.detach();
    } else if (verb === "tap" && rest) {
        // A button of the page's key pad, by the key it sends (f, ArrowUp, PageUp, ...).
        const [key, count] = rest.split("*");
        for (let i = 0; i < (count === undefined ? 1 : Number(count)); ++i) {
            await doc.locator(`#keypad button[data-key="${key}"]`).tap();
            await nextFrame(doc);
        }
    } else if (verb === "layout") {
        report.layout = await doc.evaluate(() => {
            const box = (id) => {
                const r = document.getElementById(id).getBoundingClientRect();
                return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
            };
            const stdout = document.getElementById("stdout");
            const canvas = document.getElementById("canvas");
            return { canvas: box("canvas"), outside: box("outside"), camera: box("camera"), status: box("status"), stdout: box("stdout"), keypad: box("keypad"),
                     stdoutHidden: stdout.scrollWidth - stdout.clientWidth,
                     buffer: { width: canvas.width, height: canvas.height },
                     page: { width: document.documentElement.scrollWidth, height: document.documentElement.scrollHeight },
                     ratio: window.devicePixelRatio,
                     viewport: { width: window.innerWidth, height: window.innerHeight } };
        });
        (report.layouts = report.layouts || []).push(report.layout);
    } else if (verb === "view-drag" && rest) {
        // A drag on the outside view's canvas, from its centre, as drag: on the program's.
        const p = rest.split(":");
        const [dx, dy, steps] = [Number(p[1]), Number(p[2]), Number(p[3] || 10)];
        if (!(p[0] in Buttons) || ![dx, dy, steps].every(Number.isFinite)) throw new Error("view-drag needs BUTTON:DX:DY[:STEPS]");
        const box = await doc.locator("#outside").boundingBox();
        const x0 = box.x + Math.floor(box.width / 2), y0 = box.y + Math.floor(box.height / 2);
        await input.move(x0, y0);
        await input.down(Buttons[p[0]]);
        for (let i = 1; i <= steps; ++i) {
            await input.move(x0 + lround(dx * i / steps), y0 + lround(dy * i / steps));
            await nextFrame(doc);
        }
        await input.up(Buttons[p[0]]);
        session.mouse = [x0 + dx, y0 + dy];
    } else if (verb === "view-wheel" && rest) {
        // N steps of the mouse wheel over the outside view: positive towards the scene (away
        // from the user, as the program's GLUT counts it).
        const steps = Number(rest);
        if (!Number.isInteger(steps)) throw new Error("view-wheel needs a whole number");
        const box = await doc.locator("#outside").boundingBox();
        await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
        for (let i = 0; i < Math.abs(steps); ++i) {
            await page.mouse.wheel(0, steps > 0 ? -100 : 100);
            await nextFrame(doc);
        }
    } else if (verb === "view-key" && rest) {
        // A key pressed with the outside view's canvas focused (as a click on it focuses it).
        await doc.locator("#outside").focus();
        await input.press(rest, report.capsLock);
        await nextFrame(doc);
    } else if (verb === "view-shot" && rest) {
        await nextFrame(doc);
        await doc.locator("#outside").screenshot({ path: rest });
        report.shots.push(rest);
    } else if (verb === "outside-switch") {
        await doc.locator("#outside-switch").click();
        await nextFrame(doc);
        await nextFrame(doc);
    } else if (verb === "camera") {
        // The camera panel's numbers as shown, by the name of each number's cell ("eye.x",
        // "u.length", "u\u00b7v", "view.0.3"), which cells are marked, and the sentences.
        Object.assign(report, await doc.evaluate(() => {
            const cells = {};
            for (const cell of document.querySelectorAll("#camera td[id]")) cells[cell.id.replace(/^camera-/, "")] = cell.textContent;
            return {
                camera: cells,
                cameraMarked: Array.from(document.querySelectorAll("#camera td.broken"), (cell) => cell.id.replace(/^camera-/, "")).join(" "),
                cameraFaults: Array.from(document.querySelectorAll("#camera-faults li"), (li) => li.textContent).join("\n"),
            };
        }));
    } else if (verb === "page" && rest) {
        await nextFrame(doc);
        await page.screenshot({ path: rest, fullPage: true });
        report.shots.push(rest);
    } else if (verb === "shot" && rest) {
        await nextFrame(doc);
        if (session.screenSession || session.xInput) {
            // The screen set by a screen action or the browser's zoom, which Playwright does
            // not know of: its ratio is the one to take the pixels at.
            session.screenSession = session.screenSession || await page.context().newCDPSession(page);
            // The clip is in the window's pixels, which a zoom makes larger than CSS pixels
            // (the headed browser's screen has one to a pixel).
            const box = await canvas.boundingBox();
            const zoom = session.xInput ? await doc.evaluate(() => window.devicePixelRatio) : 1;
            const shot = await session.screenSession.send("Page.captureScreenshot", {
                format: "png",
                clip: { x: box.x * zoom, y: box.y * zoom, width: box.width * zoom, height: box.height * zoom, scale: 1 },
            });
            await writeFile(rest, Buffer.from(shot.data, "base64"));
        } else {
            await canvas.screenshot({ path: rest });
        }
        report.shots.push(rest);
    } else {
        throw new Error(`unknown action "${action}"`);
    }
    return true;
}

// The answer for `pathname` from the page's folder, with the faults given: { body, type },
// or null for "not found".
async function pageFile(folder, faults, pathname) {
    const file = path.join(folder, decodeURIComponent(pathname));
    if (!file.startsWith(folder + path.sep) || path.basename(file) === faults.without) return null;
    try {
        let body = await readFile(file);
        if (path.basename(file) === faults.damaged) body = body.subarray(0, body.length >> 1);
        const headers = faults.csp && path.extname(file) === ".html" ? { "Content-Security-Policy": faults.csp } : {};
        return { body: body, type: contentType(file), headers: headers, slow: path.basename(file) === faults.slow };
    } catch {
        return null;
    }
}

// A server on 127.0.0.1 (a port of its own) whose answers `answer(pathname)` gives.
async function serve(answer) {
    const server = http.createServer(async (request, response) => {
        const found = await answer(new URL(request.url, "http://server").pathname);
        if (!found) {
            response.writeHead(404, { "Content-Type": "text/plain" });
            response.end("not found");
            return;
        }
        response.writeHead(200, { "Content-Type": found.type, "Cache-Control": "no-cache",
                                  "Content-Length": found.body.length, ...found.headers });
        if (found.slow) {
            for (let i = 0; i < 10; ++i) {
                response.write(found.body.subarray(Math.floor(found.body.length * i / 10),
                                                   Math.floor(found.body.length * (i + 1) / 10)));
                await new Promise((resolve) => setTimeout(resolve, 100));
            }
        }
        response.end(found.slow ? undefined : found.body);
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    return server;
}

// The course page with the page in its frame (see --frame).
function coursePage(kind, sandbox, pageUrl, pageText) {
    const attributes = (sandbox !== null ? ` sandbox="${sandbox}"` : "") +
        (kind === "data" ? ` src="data:text/html;base64,${Buffer.from(pageText).toString("base64")}"` : "") +
        (kind === "cross-site" || kind === "same-site" ? ` src="${pageUrl}"` : "");
    const fill = {
        blob: `frame.src = URL.createObjectURL(new Blob([text], { type: "text/html" }));`,
        srcdoc: `frame.srcdoc = text;`,
    }[kind];
    return `<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>A course page</title></head>
<body style="margin: 8px; font-family: sans-serif">
<h1 style="margin: 0 0 8px; font-size: 24px">A course page</h1>
<p style="margin: 0 0 8px"><a id="before" href="#">A link before the program</a></p>
<iframe id="frame" width="1000" height="1000" style="border: 0; display: block"${attributes}></iframe>
<div style="height: 3000px">More of the course.</div>
<script>
const frame = document.getElementById("frame");
window.tarnikSizes = [];
addEventListener("message", (event) => {
  if (event.source === frame.contentWindow && event.data && event.data.type === "tarnik:size")
    window.tarnikSizes.push(event.data);
});
${fill ? `fetch("/page/${path.basename(pageUrl)}").then((answer) => answer.text()).then((text) => { ${fill} });` : ""}
</script>
</body></html>
`;
}

async function main() {
    const { page: pagePath, timeout, ready, faults, screen, embedding, actions } = parseArguments(process.argv.slice(2));
    const folder = path.dirname(pagePath);
    const report = { stdout: "", stderr: "", status: "", ended: false, errors: [], shots: [], defaults: {}, capsLock: false };
    let failed = false;
    const servers = [];

    const headed = embedding.xInput !== null;
    const browser = await chromium.launch({
        executablePath: process.env.TARNIK_CHROMIUM || "/usr/bin/chromium",
        headless: !headed,
        args: [
            "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
            "--disable-background-networking", "--disable-component-update",
            "--disable-sync", "--no-first-run",
            ...(headed ? ["--window-position=0,0", `--window-size=${screen.width},${screen.height}`] : []),
        ],
    });
    try {
        const context = await browser.newContext({
            ...(headed ? { viewport: null } : {
                viewport: { width: screen.width, height: screen.height }, deviceScaleFactor: screen.scale,
                isMobile: screen.touch, hasTouch: screen.touch,
            }),
            javaScriptEnabled: !faults.noJavaScript,
        });
        let address;
        if (!embedding.frame && faults.slow) {
            // A file that comes slowly needs a real server.
            const pages = await serve((pathname) => pageFile(folder, faults, pathname));
            servers.push(pages);
            address = `http://127.0.0.1:${pages.address().port}/${path.basename(pagePath)}`;
        } else if (embedding.frame) {
            // Two servers on the loopback address: the course page's and the page's.
            const pages = await serve((pathname) => pageFile(folder, faults, pathname));
            servers.push(pages);
            const pageText = await readFile(pagePath, "utf8");
            const sameSite = embedding.frame === "same-site";
            const pageUrl = sameSite ? `/page/${path.basename(pagePath)}`
                                     : `http://localhost:${pages.address().port}/${path.basename(pagePath)}`;
            const course = await serve(async (pathname) => {
                if (pathname === "/") {
                    return { body: coursePage(embedding.frame, embedding.sandbox, pageUrl, pageText),
                             type: "text/html" };
                }
                if (pathname.startsWith("/page/")) return pageFile(folder, faults, pathname.slice(5));
                return null;
            });
            servers.push(course);
            address = `http://127.0.0.1:${course.address().port}/`;
        } else {
            // Every request is answered from the page's folder; nothing goes to the network.
            await context.route("**/*", async (route) => {
                const url = new URL(route.request().url());
                if (faults.fromFile && url.protocol === "file:") return route.continue();
                const found = url.origin === Origin ? await pageFile(folder, faults, url.pathname) : null;
                if (url.origin !== Origin) return route.abort();
                if (!found) return route.fulfill({ status: 404, body: "not found" });
                await route.fulfill({ body: found.body, contentType: found.type, headers: found.headers });
            });
            address = faults.fromFile ? "file://" + pagePath : `${Origin}/${path.basename(pagePath)}`;
        }
        // A browser whose WebGL 2 contexts cannot be made (turned off, or a driver it
        // blocks): the interface is there, getContext gives none.
        if (faults.noWebGL2) {
            await context.addInitScript(() => {
                const getContext = HTMLCanvasElement.prototype.getContext;
                HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
                    return type === "webgl2" ? null : getContext.call(this, type, ...rest);
                };
            });
        }
        // Every WebGL context the page makes is counted: the program's own is the only one.
        // Every WebAssembly memory it makes is kept track of, without keeping it alive. Every
        // text the status shows is recorded.
        await context.addInitScript(() => {
            window.statuses = [];
            new MutationObserver(() => {
                const status = document.getElementById("status");
                if (status && status.textContent !== window.statuses[window.statuses.length - 1])
                    window.statuses.push(status.textContent);
            }).observe(document, { childList: true, subtree: true, characterData: true });
            const getContext = HTMLCanvasElement.prototype.getContext;
            const made = new WeakSet();
            window.webglContexts = 0;
            HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
                const result = getContext.call(this, type, ...rest);
                if (result && /^(webgl|webgl2|experimental-webgl)$/.test(type) && !made.has(result)) {
                    made.add(result);
                    ++window.webglContexts;
                }
                return result;
            };
            window.wasmMemories = [];
            const instantiate = WebAssembly.instantiate;
            WebAssembly.instantiate = function (...args) {
                return instantiate.apply(this, args).then((result) => {
                    for (const value of Object.values((result.instance || result).exports))
                        if (value instanceof WebAssembly.Memory) window.wasmMemories.push(new WeakRef(value));
                    return result;
                });
            };
        });
        const page = await context.newPage();
        page.on("pageerror", (error) => report.errors.push("script error: " + error.message));
        page.on("console", (message) => {
            if (message.type() === "error" && !/favicon/.test(message.location().url))
                report.errors.push("console error: " + message.text());
        });

        await page.goto(address);
        let doc = page.mainFrame();
        let course = null;
        if (embedding.frame) {
            course = doc;
            doc = await (await page.waitForSelector("#frame")).contentFrame();
        }
        // Without JavaScript no page script runs, and nothing is waited for: the page is as
        // it has loaded.
        if (!faults.noJavaScript) {
            await waitReady(doc, ready, timeout);
            report.readyMs = Math.round(await doc.evaluate(() => performance.now()));
        }

        const session = {
            page, doc, course, ready, touch: screen.touch, xInput: headed,
            canvas: doc.locator("#canvas"),
            input: headed ? await xInput(page, embedding.xInput, course ? [course, doc] : [doc])
                          : browserInput(page),
            mouse: null,  // where the last mouse action left the pointer
        };
        for (const action of actions) {
            try {
                if (!(await runAction(session, action, report, timeout))) break;
            } catch (error) {
                report.errors.push(`${action}: ${error.message}`);
                failed = true;
                break;
            }
        }
        Object.assign(report, await doc.evaluate(() => ({
            stdout: document.getElementById("stdout").textContent,
            stderr: document.getElementById("stderr").textContent,
            status: document.getElementById("status").textContent,
            ended: document.getElementById("status").classList.contains("ended"),
            focus: document.hasFocus() && document.activeElement === document.getElementById("canvas"),
            statuses: window.statuses,
            text: document.body.innerText,
            webglContexts: window.webglContexts,
        })));
        if (course) {
            report.course = await course.evaluate(() => ({
                scrollX: window.scrollX, scrollY: window.scrollY, sizes: window.tarnikSizes,
            }));
        }
    } catch (error) {
        report.errors.push(error.message);
        failed = true;
    } finally {
        await browser.close();
        for (const server of servers) server.close();
    }
    process.stdout.write(JSON.stringify(report, null, 2) + "\n");
    process.exitCode = failed ? 1 : 0;
}

function contentType(file) {
    const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };
    return types[path.extname(file)] || "application/octet-stream";
}

main().catch((error) => {
    process.stderr.write(error.message + "\n");
    process.exitCode = 2;
});
