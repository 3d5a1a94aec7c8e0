// The outside programs the export tests check their files with: xmllint, LibreOffice, pdftotext,
// unzip and Python's zipfile. Plain JavaScript, so the typed tests need no Node types of their own.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';

const big = 1 << 26;

function withDir(prefix, job) {
  const dir = mkdtempSync(join(tmpdir(), prefix));
  try {
    return job(dir);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

function failureText(error) {
  return String(error.stderr || error.stdout || error.message || error);
}

export function readFixture(name) {
  return readFileSync(join('packages/app/test/export/fixtures', name), 'utf8');
}

export function xmllintComplaints(files) {
  return withDir('pernoka-xml-', (dir) => {
    const paths = Object.entries(files).map(([name, bytes]) => {
      const path = join(dir, name);
      mkdirSync(dirname(path), { recursive: true });
      writeFileSync(path, bytes);
      return path;
    });
    try {
      execFileSync('xmllint', ['--noout', ...paths], { stdio: 'pipe' });
      return '';
    } catch (error) {
      return failureText(error);
    }
  });
}

export function officePdfs(documents) {
  return withDir('pernoka-office-', (dir) => {
    const names = Object.keys(documents);
    for (const name of names) writeFileSync(join(dir, `${name}.docx`), documents[name]);
    // One run for every document: LibreOffice takes seconds to start.
    execFileSync(
      'soffice',
      [
        `-env:UserInstallation=file://${join(dir, 'profile')}`,
        '--headless',
        '--convert-to',
        'pdf',
        '--outdir',
        join(dir, 'pdf'),
        ...names.map((name) => join(dir, `${name}.docx`)),
      ],
      { stdio: 'pipe', timeout: 300_000 },
    );
    const result = {};
    for (const name of names) {
      const pdf = join(dir, 'pdf', `${name}.pdf`);
      // A document LibreOffice refused leaves no PDF.
      if (existsSync(pdf)) result[name] = new Uint8Array(readFileSync(pdf));
    }
    return result;
  });
}

export function pdfText(pdf) {
  return withDir('pernoka-pdf-', (dir) => {
    writeFileSync(join(dir, 'a.pdf'), pdf);
    return execFileSync('pdftotext', ['-layout', join(dir, 'a.pdf'), '-'], { encoding: 'utf8', maxBuffer: big });
  });
}

export function pdfWordHeights(pdf) {
  return withDir('pernoka-pdf-', (dir) => {
    writeFileSync(join(dir, 'a.pdf'), pdf);
    const boxes = execFileSync('pdftotext', ['-bbox', '-l', '1', join(dir, 'a.pdf'), '-'], { encoding: 'utf8', maxBuffer: big });
    const words = [...boxes.matchAll(/<word xMin="[\d.]+" yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">([^<]*)<\/word>/g)];
    return words.map((m) => ({ word: m[3], height: Number(m[2]) - Number(m[1]) }));
  });
}

export function unzipTest(zip) {
  return withDir('pernoka-zip-', (dir) => {
    writeFileSync(join(dir, 'a.zip'), zip);
    try {
      return { ok: true, output: execFileSync('unzip', ['-t', join(dir, 'a.zip')], { encoding: 'utf8', stdio: 'pipe' }) };
    } catch (error) {
      return { ok: false, output: failureText(error) };
    }
  });
}

const ZIP_INFO = `
import json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    bad = z.testzip()
    print(json.dumps({"bad": bad, "entries": [
        {"name": i.filename, "utf8": bool(i.flag_bits & 0x800), "method": i.compress_type,
         "size": i.file_size, "date": list(i.date_time), "data": z.read(i).hex()}
        for i in z.infolist()]}))
`;

export function zipInfo(zip) {
  return withDir('pernoka-zip-', (dir) => {
    writeFileSync(join(dir, 'a.zip'), zip);
    return JSON.parse(execFileSync('python3', ['-c', ZIP_INFO, join(dir, 'a.zip')], { encoding: 'utf8', maxBuffer: big }));
  });
}
