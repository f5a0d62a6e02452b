// What the packaged extension holds and what it starts: every file that its
// manifest names is in the .vsix, the grammar is the one of editors/textmate,
// the language client is packed and the packaging tool is not, and activating
// the extension starts `PATH --lsp` for the contributed language with the
// path from the contributed setting.
//
// Usage: node vsce_check.js VSIX EDITORS_DIR (yauzl found through NODE_PATH:
// it comes with @vscode/vsce).
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const Module = require('node:module');
const path = require('node:path');
const test = require('node:test');

const [vsixPath, editorsDir] = process.argv.slice(2);
if (!editorsDir) {
  console.error('usage: node vsce_check.js VSIX EDITORS_DIR');
  process.exit(2);
}

// The entries of the .vsix (a zip), name to content.
function readZip(file) {
  const yauzl = require('yauzl');
  return new Promise((resolve, reject) => {
    const entries = new Map();
    yauzl.open(file, { lazyEntries: true }, (err, zip) => {
      if (err) return reject(err);
      zip.on('error', reject);
      zip.on('end', () => resolve(entries));
      zip.on('entry', (entry) => {
        zip.openReadStream(entry, (e, stream) => {
          if (e) return reject(e);
          const chunks = [];
          stream.on('data', (c) => chunks.push(c));
          stream.on('end', () => {
            entries.set(entry.fileName, Buffer.concat(chunks));
            zip.readEntry();
          });
        });
      });
      zip.readEntry();
    });
  });
}

const inPackage = (relative) => `extension/${path.posix.normalize(relative)}`;

test('the .vsix holds what the manifest names', async () => {
  const entries = await readZip(vsixPath);
  assert.ok(entries.has('extension.vsixmanifest'), 'no extension.vsixmanifest');
  const manifest = JSON.parse(entries.get('extension/package.json'));

  const language = manifest.contributes.languages.find((l) => l.id === 'epromasm');
  assert.ok(language, 'no language epromasm');
  assert.ok(language.extensions.includes('.asm'));
  const configuration = JSON.parse(entries.get(inPackage(language.configuration)) ?? 'null');
  assert.ok(configuration, `no ${language.configuration} in the package`);
  assert.equal(configuration.comments.lineComment, ';');
  assert.deepEqual(configuration.brackets, [['[', ']']]);

  const [grammar] = manifest.contributes.grammars;
  assert.equal(grammar.language, 'epromasm');
  assert.equal(grammar.scopeName, 'source.epromasm');
  const packed = entries.get(inPackage(grammar.path));
  assert.ok(packed, `no ${grammar.path} in the package`);
  const source = fs.readFileSync(path.join(editorsDir, 'textmate', 'epromasm.tmLanguage.json'));
  assert.ok(packed.equals(source), 'the packed grammar is not the one of editors/textmate');
  assert.equal(JSON.parse(packed).scopeName, grammar.scopeName);

  assert.ok(entries.has(inPackage(manifest.main)), `no ${manifest.main} in the package`);
  const client = JSON.parse(entries.get('extension/node_modules/vscode-languageclient/package.json') ?? 'null');
  assert.equal(client?.version, manifest.dependencies['vscode-languageclient'], 'the language client');
  const names = [...entries.keys()];
  assert.deepEqual(names.filter((n) => n.includes('node_modules/@vscode/vsce/')), [], 'a development module');
  assert.deepEqual(names.filter((n) => /\.installed-lock$|\.vsix$/.test(n)), [], 'build leftovers');
});

// Loads extension.js with the editor's API and the language client replaced
// by recorders; `settings` is what the user configured.
function loadExtension(settings) {
  const calls = { clients: [] };
  class LanguageClient {
    constructor(id, name, serverOptions, clientOptions) {
      this.args = { id, name, serverOptions, clientOptions };
      this.started = 0;
      this.stopped = 0;
      calls.clients.push(this);
    }
    start() {
      this.started += 1;
      return Promise.resolve();
    }
    stop() {
      this.stopped += 1;
      return Promise.resolve();
    }
    dispose() {}
  }
  const vscode = {
    workspace: {
      getConfiguration(section) {
        return { get: (key) => settings[`${section}.${key}`] };
      },
    },
  };
  const stubs = { vscode, 'vscode-languageclient/node': { LanguageClient } };
  const load = Module._load;
  Module._load = function (request, ...rest) {
    return Object.hasOwn(stubs, request) ? stubs[request] : load.call(this, request, ...rest);
  };
  try {
    const file = path.join(editorsDir, 'vscode', 'extension.js');
    delete require.cache[require.resolve(file)];
    return { extension: require(file), calls };
  } finally {
    Module._load = load;
  }
}

test('activating starts the configured program with --lsp for epromasm files', async (t) => {
  const manifest = JSON.parse(fs.readFileSync(path.join(editorsDir, 'vscode', 'package.json'), 'utf8'));
  const setting = Object.keys(manifest.contributes.configuration.properties);
  assert.deepEqual(setting, ['epromasm.path']);
  const fallback = manifest.contributes.configuration.properties['epromasm.path'].default;
  assert.equal(fallback, 'epromasm');

  const cases = [
    ['a path set by the user', { 'epromasm.path': '/opt/tools/epromasm' }, '/opt/tools/epromasm'],
    ['no setting', {}, 'epromasm'],
    ['an emptied setting', { 'epromasm.path': '' }, 'epromasm'],
  ];
  for (const [title, settings, command] of cases) {
    await t.test(title, async () => {
      const { extension, calls } = loadExtension(settings);
      const context = { subscriptions: [] };
      await extension.activate(context);
      assert.equal(calls.clients.length, 1);
      const [client] = calls.clients;
      assert.equal(client.started, 1);
      assert.ok(context.subscriptions.includes(client), 'the client is not disposed with the extension');
      const server = { command, args: ['--lsp'] };
      assert.deepEqual(client.args.serverOptions, { run: server, debug: server });
      assert.deepEqual(client.args.clientOptions.documentSelector, [{ language: manifest.contributes.languages[0].id }]);
      await extension.deactivate();
      assert.equal(client.stopped, 1);
    });
  }
});
