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
//                             F12) pressed N times; the quit keys wait for the page to say
//                             that the program ended. Caps_Lock turns Caps Lock on or off for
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
//   tap:KEY[*N]               the key pad's button for KEY (f, ArrowUp, PageUp, ...)
//   layout                    records in the report's "layout" where the canvas, the status
//                             and the standard output are (CSS pixels), the drawing
//                             buffer's size and the page's
//   shot:FILE.png             the canvas's pixels as PNG (at --scale 2, twice as wide)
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
// Faults the page must explain: --from-file opens it as file://, --without FILE serves no
// FILE (404), --damaged FILE serves its first half only, --no-webgl2 makes every WebGL 2
// context creation fail.
//
// The page's folder is served from a made-up origin through the browser's request
// interception, so no port is opened. The report, written to standard output as JSON:
//   { "stdout", "stderr": the page's two text blocks, "status": its status line,
//     "ended": whether the page says the program ended, "errors": script errors and
//     console errors, "shots": the PNG files written, "defaults": see default:,
//     "capsLock": whether Caps Lock was left on, "readyMs": the milliseconds from the
//     page's request to the first frame after the program was set up, "webglContexts":
//     how many WebGL contexts the page made }
// Exits with 0 when every action worked, 1 otherwise (the report is written anyway).
import { chromium } from "playwright-core";
import { readFile } from "node:fs/promises";
import path from "node:path";

const usage = "usage: node browse.mjs PAGE.html [--timeout SECONDS] [--ready TEXT] " +
    "[--from-file] [--without FILE] [--damaged FILE] [--no-webgl2] [--viewport WxH] " +
    "[--scale RATIO] [--touch] -- ACTION...";
const Origin = "http://tarnik.test";

function parseArguments(argv) {
    const separator = argv.indexOf("--");
    const options = separator < 0 ? argv : argv.slice(0, separator);
    const actions = separator < 0 ? [] : argv.slice(separator + 1);
    let page = null;
    let timeout = 60;
    let ready = "";
    const faults = { fromFile: false, without: null, damaged: null, noWebGL2: false };
    const screen = { width: 760, height: 600, scale: 1, touch: false };
    for (let i = 0; i < options.length; ++i) {
        if (options[i] === "--timeout") timeout = Number(options[++i]);
        else if (options[i] === "--ready" && i + 1 < options.length) ready = options[++i];
        else if (options[i] === "--from-file") faults.fromFile = true;
        else if (options[i] === "--without" && i + 1 < options.length) faults.without = options[++i];
        else if (options[i] === "--damaged" && i + 1 < options.length) faults.damaged = options[++i];
        else if (options[i] === "--no-webgl2") faults.noWebGL2 = true;
        else if (options[i] === "--viewport" && /^\d+x\d+$/.test(options[i + 1] || ""))
            [screen.width, screen.height] = options[++i].split("x").map(Number);
        else if (options[i] === "--scale") screen.scale = Number(options[++i]);
        else if (options[i] === "--touch") screen.touch = true;
        else if (!page && !options[i].startsWith("-")) page = options[i];
        else throw new Error(usage);
    }
    if (!page || !(timeout > 0) || !(screen.scale > 0)) throw new Error(usage);
    return { page: path.resolve(page), timeout, ready, faults, screen, actions };
}

// X key names (as xdrive takes them) to the browser's key names.
const Keys = {
    Up: "ArrowUp", Down: "ArrowDown", Left: "ArrowLeft", Right: "ArrowRight",
    Insert: "Insert", Prior: "PageUp", Next: "PageDown", Home: "Home", End: "End",
    Escape: "Escape",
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
// been drawn when it resolves.
async function nextFrame(page) {
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
}

async function waitEnded(page, timeout) {
    await page.waitForFunction(
        () => document.getElementById("status").classList.contains("ended"), null,
        { timeout: timeout * 1000 });
}

async function runAction(page, canvas, action, report, timeout) {
    const colon = action.indexOf(":");
    const verb = colon < 0 ? action : action.slice(0, colon);
    const rest = colon < 0 ? "" : action.slice(colon + 1);
    if (verb === "key" && rest === "Caps_Lock") {
        report.capsLock = !report.capsLock;
    } else if (verb === "default" && rest) {
        // The last key down that is no modifier: those of a combination come first.
        await page.evaluate(() => {
            if (window.lastKeyDefaultLeft !== undefined) return;
            window.addEventListener("keydown", (event) => {
                if (!["Alt", "Control", "Meta", "Shift"].includes(event.key))
                    window.lastKeyDefaultLeft = !event.defaultPrevented;
            });
        });
        await page.keyboard.press(browserKey(rest, report.capsLock));
        await nextFrame(page);
        report.defaults[rest] = await page.evaluate(() => window.lastKeyDefaultLeft);
    } else if (verb === "key" && rest) {
        const [name, count] = rest.split("*");
        const times = count === undefined ? 1 : Number(count);
        const key = browserKey(name, report.capsLock);
        for (let i = 0; i < times; ++i) {
            await page.keyboard.press(key);
            if (QuitKeys.has(name)) {
                await waitEnded(page, timeout);
                return false;
            }
            await nextFrame(page);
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
        await page.mouse.move(...at(x0, y0));
        await page.mouse.down({ button: Buttons[p[0]] });
        let lastX = x0, lastY = y0;
        for (let i = 1; i <= steps; ++i) {
            const x = x0 + lround((x1 - x0) * i / steps);
            const y = y0 + lround((y1 - y0) * i / steps);
            if (x === lastX && y === lastY) continue;
            await page.mouse.move(...at(x, y));
            await nextFrame(page);
            lastX = x;
            lastY = y;
        }
        await page.mouse.up({ button: Buttons[p[0]] });
    } else if (verb === "lose-context" || verb === "restore-context") {
        // Resolves once the canvas has had the event: the page's and the program's handlers,
        // added before this one, have run. A lost context hands out no extensions: the one
        // that lost it restores it.
        await page.evaluate((lose) => new Promise((resolve) => {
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
        await nextFrame(page);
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
        await nextFrame(page);
        for (let i = 1; i <= steps; ++i) {
            await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: at(i) });
            await nextFrame(page);
        }
        await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
        await nextFrame(page);
        await cdp.detach();
    } else if (verb === "tap" && rest) {
        // A button of the page's key pad, by the key it sends (f, ArrowUp, PageUp, ...).
        const [key, count] = rest.split("*");
        for (let i = 0; i < (count === undefined ? 1 : Number(count)); ++i) {
            await page.locator(`#keypad button[data-key="${key}"]`).tap();
            await nextFrame(page);
        }
    } else if (verb === "layout") {
        report.layout = await page.evaluate(() => {
            const box = (id) => {
                const r = document.getElementById(id).getBoundingClientRect();
                return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
            };
            const canvas = document.getElementById("canvas");
            return { canvas: box("canvas"), status: box("status"), stdout: box("stdout"),
                     buffer: { width: canvas.width, height: canvas.height },
                     page: { width: document.documentElement.scrollWidth, height: document.documentElement.scrollHeight } };
        });
    } else if (verb === "page" && rest) {
        await nextFrame(page);
        await page.screenshot({ path: rest, fullPage: true });
        report.shots.push(rest);
    } else if (verb === "shot" && rest) {
        await nextFrame(page);
        await canvas.screenshot({ path: rest });
        report.shots.push(rest);
    } else {
        throw new Error(`unknown action "${action}"`);
    }
    return true;
}

async function main() {
    const { page: pagePath, timeout, ready, faults, screen, actions } = parseArguments(process.argv.slice(2));
    const folder = path.dirname(pagePath);
    const report = { stdout: "", stderr: "", status: "", ended: false, errors: [], shots: [], defaults: {}, capsLock: false };
    let failed = false;

    const browser = await chromium.launch({
        executablePath: process.env.TARNIK_CHROMIUM || "/usr/bin/chromium",
        args: [
            "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
            "--disable-background-networking", "--disable-component-update",
            "--disable-sync", "--no-first-run",
        ],
    });
    try {
        const context = await browser.newContext({
            viewport: { width: screen.width, height: screen.height }, deviceScaleFactor: screen.scale,
            isMobile: screen.touch, hasTouch: screen.touch,
        });
        // Every request is answered from the page's folder; nothing goes to the network.
        await context.route("**/*", async (route) => {
            const url = new URL(route.request().url());
            if (faults.fromFile && url.protocol === "file:") return route.continue();
            const file = path.join(folder, decodeURIComponent(url.pathname));
            if (url.origin !== Origin || !file.startsWith(folder + path.sep)) return route.abort();
            try {
                if (path.basename(file) === faults.without) throw new Error("left out");
                let body = await readFile(file);
                if (path.basename(file) === faults.damaged) body = body.subarray(0, body.length >> 1);
                await route.fulfill({ body: body, contentType: contentType(file) });
            } catch {
                await route.fulfill({ status: 404, body: "not found" });
            }
        });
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
        await context.addInitScript(() => {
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
        });
        const page = await context.newPage();
        page.on("pageerror", (error) => report.errors.push("script error: " + error.message));
        page.on("console", (message) => {
            if (message.type() === "error") report.errors.push("console error: " + message.text());
        });

        await page.goto(faults.fromFile ? "file://" + pagePath : `${Origin}/${path.basename(pagePath)}`);
        // Set up once the ready text (or, without one, any output) or an ending is on the page.
        await page.waitForFunction((text) => {
            const output = document.getElementById("stdout").textContent;
            return (text ? output.includes(text) : output !== "") ||
                document.getElementById("status").classList.contains("ended");
        }, ready, { timeout: timeout * 1000 });
        await nextFrame(page);
        report.readyMs = Math.round(await page.evaluate(() => performance.now()));

        const canvas = page.locator("#canvas");
        for (const action of actions) {
            try {
                if (!(await runAction(page, canvas, action, report, timeout))) break;
            } catch (error) {
                report.errors.push(`${action}: ${error.message}`);
                failed = true;
                break;
            }
        }
        Object.assign(report, await page.evaluate(() => ({
            stdout: document.getElementById("stdout").textContent,
            stderr: document.getElementById("stderr").textContent,
            status: document.getElementById("status").textContent,
            ended: document.getElementById("status").classList.contains("ended"),
            webglContexts: window.webglContexts,
        })));
    } catch (error) {
        report.errors.push(error.message);
        failed = true;
    } finally {
        await browser.close();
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
