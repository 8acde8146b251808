// classpage.mjs: opens a graded class's OUT/index.html from disk (file://) in headless
// Chromium and checks it against the students' JSON results beside it (OUT/students/*.json):
//
//   node classpage.mjs OUT
//
// It checks that the page shows no script or console error and loads nothing from any
// network; one row of the grades table and one section per student, each with the JSON's
// total; per function, the number of students who have it done; that every failing case of
// the JSON files is listed under its student and counted in exactly one kind of fault, the
// counts of the kinds adding up; that cases whose words differ in numbers only are of one
// kind (one group per kind of fault, none split), no two kinds of one function alike; that
// each picture shown loads; and that clicking a heading sorts the table by that column.
// Prints what failed, one line each, and exits with 1 if anything did, else 0.
import { chromium } from "playwright-core";
import { readdir, readFile } from "node:fs/promises";
import path from "node:path";
import { pathToFileURL } from "node:url";

const folder = path.resolve(process.argv[2] || "");
if (process.argv.length !== 3) {
    console.error("usage: node classpage.mjs OUT");
    process.exit(2);
}
const problems = [];
const expect = (ok, what) => { if (!ok) problems.push(what); };

// The JSON results, by student name.
const results = new Map();
for (const file of (await readdir(path.join(folder, "students"))).sort()) {
    if (file.endsWith(".json") && !file.endsWith(".results.json"))
        results.set(file.slice(0, -".json".length),
                    JSON.parse(await readFile(path.join(folder, "students", file), "utf8")));
}
const failing = (r) => (r.cases || []).filter((c) => c.result !== "pass");
// The words of a case up to their numbers and the step they were seen at: cases alike in
// these are of one kind of fault.
const alike = (words) => words.replace(/-?\d+(\.\d+)?/g, "N").replace(/^(at the first frame|after [^,(]*(\([^)]*\)[^,(]*)*), /, "");

const browser = await chromium.launch({
    executablePath: process.env.TARNIK_CHROMIUM || "/usr/bin/chromium",
    args: ["--disable-background-networking", "--disable-component-update", "--disable-sync",
           "--no-first-run"],
});
try {
    const page = await browser.newPage();
    page.on("console", (m) => { if (m.type() === "error") problems.push("console error: " + m.text()); });
    page.on("pageerror", (e) => problems.push("script error: " + e.message));
    page.on("request", (r) => {
        if (!r.url().startsWith("file:")) problems.push("a request off the disk: " + r.url());
    });
    page.on("requestfailed", (r) => problems.push("a request failed: " + r.url()));
    await page.goto(pathToFileURL(path.join(folder, "index.html")).href, { waitUntil: "load" });

    // The pictures load as they come into view: each is brought there, and waited for.
    for (const picture of await page.locator("img").all()) {
        await picture.scrollIntoViewIfNeeded();
        await picture.evaluate((i) => i.complete || new Promise((done) => { i.onload = i.onerror = done; }));
    }
    const shown = await page.evaluate(() => {
        const text = (e) => (e ? e.textContent : "");
        const rows = Array.from(document.querySelectorAll("#grades tbody tr")).map((row) => ({
            name: row.cells[0].textContent,
            total: row.querySelector(".total").getAttribute("data-sort"),
        }));
        const sections = Array.from(document.querySelectorAll("section.student")).map((s) => ({
            name: text(s.querySelector("h3")),
            points: text(s.querySelector(".points")),
            cases: Array.from(s.querySelectorAll("li.failing-case")).map((li) => ({
                function: li.getAttribute("data-function"),
                fault: li.getAttribute("data-fault"),
                seen: text(li.querySelector(".seen")),
            })),
        }));
        const faults = Array.from(document.querySelectorAll("tr.fault")).map((tr) => ({
            id: tr.id, count: Number(tr.getAttribute("data-count")),
            function: tr.cells[1].textContent, words: text(tr.querySelector(".kind")),
            students: Array.from(tr.cells[3].querySelectorAll("a")).map((a) => a.textContent),
        }));
        const bars = Array.from(document.querySelectorAll("#pass-rates .bar")).map((g) => ({
            function: g.getAttribute("data-function"), done: Number(g.getAttribute("data-done")),
            students: Number(g.getAttribute("data-students")),
        }));
        const pictures = Array.from(document.images).map((i) => ({ src: i.src, width: i.naturalWidth }));
        return { rows, sections, faults, bars, pictures };
    });

    const names = Array.from(results.keys());
    expect(shown.rows.length === results.size, `${shown.rows.length} rows for ${results.size} results`);
    expect(shown.sections.length === results.size, `${shown.sections.length} sections for ${results.size} results`);
    for (const row of shown.rows) {
        const r = results.get(row.name);
        if (!r) { problems.push(`a row for ${row.name}, who has no result`); continue; }
        const total = r.functions && r.functions.length ? String(r.totals.points) : "";
        expect(row.total === total, `${row.name}: total ${row.total}, the JSON's ${total}`);
    }
    // Per function, the students who have it done.
    const functions = (Array.from(results.values()).find((r) => r.functions && r.functions.length) || { functions: [] }).functions;
    expect(shown.bars.length === functions.length, `${shown.bars.length} bars for ${functions.length} functions`);
    for (const bar of shown.bars) {
        const done = names.filter((n) => (results.get(n).functions || []).some((f) => f.name === bar.function && f.status === "done")).length;
        expect(bar.done === done && bar.students === results.size,
               `${bar.function}: ${bar.done} of ${bar.students} done, the JSON files' ${done} of ${results.size}`);
    }
    // Every failing case, under its student and in one kind of fault.
    const faults = new Map(shown.faults.map((f) => [f.id, { ...f, listed: 0, students: new Set(f.students), seenBy: new Set() }]));
    const kindOf = new Map();
    let failingCases = 0;
    for (const section of shown.sections) {
        const r = results.get(section.name);
        if (!r) { problems.push(`a section for ${section.name}, who has no result`); continue; }
        const cases = failing(r);
        failingCases += cases.length;
        expect(section.cases.length === cases.length, `${section.name}: ${section.cases.length} failing cases listed, the JSON's ${cases.length}`);
        if (r.functions && r.functions.length)
            expect(section.points === String(r.totals.points), `${section.name}: ${section.points} points, the JSON's ${r.totals.points}`);
        section.cases.forEach((c, i) => {
            const fault = faults.get(c.fault);
            if (!fault) { problems.push(`${section.name}: a case of no kind of fault listed`); return; }
            fault.listed += 1;
            fault.seenBy.add(section.name);
            expect(cases[i] && c.seen === cases[i].seen, `${section.name}: case ${i} says "${c.seen}"`);
            expect(c.function === fault.function, `${section.name}: a ${c.function} case in a ${fault.function} kind`);
            const key = c.function + "\n" + alike(c.seen);
            if (kindOf.has(key) && kindOf.get(key) !== c.fault)
                problems.push(`one kind of fault in two groups (${kindOf.get(key)}, ${c.fault}): ${c.seen}`);
            kindOf.set(key, c.fault);
        });
    }
    let counted = 0;
    const kinds = new Set();
    for (const fault of faults.values()) {
        counted += fault.count;
        expect(fault.listed === fault.count, `${fault.id}: counts ${fault.count}, ${fault.listed} cases listed as of it`);
        expect(fault.seenBy.size === fault.students.size && [...fault.seenBy].every((n) => fault.students.has(n)),
               `${fault.id}: names ${[...fault.students]}, seen by ${[...fault.seenBy]}`);
        const kind = fault.function + "\n" + fault.words;
        expect(!kinds.has(kind), `two groups of one kind: ${fault.words}`);
        kinds.add(kind);
    }
    for (let i = 1; i < shown.faults.length; ++i)
        expect(shown.faults[i - 1].count >= shown.faults[i].count, "the kinds of fault are not commonest first");
    expect(counted === failingCases, `the kinds of fault count ${counted} cases, the JSON files hold ${failingCases} failing`);
    for (const picture of shown.pictures)
        expect(picture.width > 0, `a picture that does not load: ${picture.src}`);

    // Sorting: by total, highest first after two clicks; by name, in order after one.
    const totals = async () => page.$$eval("#grades tbody tr .total", (cells) => cells.map((c) => c.getAttribute("data-sort")));
    const totalHeading = page.locator("#grades thead th", { hasText: "total" });
    await totalHeading.click();
    await totalHeading.click();
    const descending = (await totals()).filter((t) => t !== "").map(Number);
    expect(descending.every((t, i) => i === 0 || descending[i - 1] >= t), `not sorted by total: ${descending}`);
    await page.locator("#grades thead th", { hasText: "student" }).click();
    const sortedNames = await page.$$eval("#grades tbody tr", (rows) => rows.map((r) => r.cells[0].textContent));
    const inOrder = [...sortedNames].sort((a, b) => a.localeCompare(b));
    expect(JSON.stringify(sortedNames) === JSON.stringify(inOrder), `not sorted by name: ${sortedNames}`);
    console.log(`${results.size} students, ${shown.faults.length} kinds of fault over ${failingCases} failing cases, ${shown.pictures.length} pictures`);
} finally {
    await browser.close();
}
for (const p of problems) console.log("problem: " + p);
process.exit(problems.length ? 1 : 0);
