// Starts `epromasm --lsp` for the epromasm files of the window. The grammar
// colours the text without the server; the server adds its diagnostics.
'use strict';

const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');

let client;

function serverOptions() {
  const command = vscode.workspace.getConfiguration('epromasm').get('path') || 'epromasm';
  // The same command for running and debugging: the server has no debug mode.
  const run = { command, args: ['--lsp'] };
  return { run, debug: run };
}

function activate(context) {
  client = new LanguageClient('epromasm', 'epromasm', serverOptions(), {
    documentSelector: [{ language: 'epromasm' }],
  });
  context.subscriptions.push(client);
  // A program that is missing or fails is reported by the client itself;
  // the highlighting keeps working.
  return client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
