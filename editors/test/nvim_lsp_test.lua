-- Runs in Neovim started without any user file (-u NONE), with g:editors set
-- to the editors/ folder, g:work to an empty folder, g:log to the file that
-- gets the report and g:stand_in to lsp_stand_in.js. Drives the plugin of
-- editors/nvim against the stand-in server; quits with an error status on
-- any failure.
local editors, work, report = vim.g.editors, vim.g.work, vim.g.log
local failures, checks = {}, 0

local function check(ok, what)
  checks = checks + 1
  if not ok then
    table.insert(failures, what)
  end
  return ok
end

local function equal(actual, expected, what)
  return check(vim.deep_equal(actual, expected),
    what .. ': got ' .. vim.inspect(actual) .. ', expected ' .. vim.inspect(expected))
end

-- What the stand-in has received so far, one table a message.
local server_log = work .. '/server.log'
local function received()
  if vim.fn.filereadable(server_log) == 0 then
    return {}
  end
  return vim.tbl_map(vim.fn.json_decode, vim.fn.readfile(server_log))
end

local function methods()
  return vim.tbl_map(function(m) return m.method or (m.argv and 'started') or 'answer' end, received())
end

local function count(method)
  return #vim.tbl_filter(function(m) return m == method end, methods())
end

-- Waits, at most 10 s, for what the editor and the server do in turn; the
-- wait ends as soon as it holds.
local function wait_for(condition, what)
  return check(vim.wait(10000, condition, 20), 'never happened: ' .. what)
end

local function open(name, lines)
  local file = work .. '/' .. name
  vim.fn.writefile(lines, file)
  vim.cmd('edit ' .. vim.fn.fnameescape(file))
  return file, vim.api.nvim_get_current_buf()
end

local function did_open(file)
  for _, m in ipairs(received()) do
    if m.method == 'textDocument/didOpen' and m.params.textDocument.uri == vim.uri_from_fname(file) then
      return m.params.textDocument
    end
  end
end

local function clients_of(buffer)
  return vim.tbl_map(function(c) return c.id end, vim.tbl_values(vim.lsp.buf_get_clients(buffer)))
end

vim.opt.runtimepath:prepend(editors .. '/vim')
vim.opt.runtimepath:prepend(editors .. '/nvim')
vim.cmd('filetype plugin on')
vim.cmd('runtime! plugin/epromasm.lua')
equal(vim.g.epromasm_command, { 'epromasm', '--lsp' }, 'the default command')

vim.g.epromasm_command = { 'node', vim.g.stand_in, server_log, '--lsp' }
vim.cmd('cd ' .. vim.fn.fnameescape(work))

-- The first epromasm buffer starts the server and is opened in it.
local a_lines = { '        .ORG 0', 'start:  clr', '        jmp start' }
local a, a_buffer = open('a.asm', a_lines)
equal(vim.bo.filetype, 'epromasm', 'filetype of a.asm')
if wait_for(function() return did_open(a) ~= nil end, 'didOpen of a.asm') then
  local document = did_open(a)
  equal({ document.languageId, document.text }, { 'epromasm', table.concat(a_lines, '\n') .. '\n' },
    'language and text of a.asm')
end
local started = received()
equal(started[1], { argv = { '--lsp' } }, 'the arguments of the server')
local initialize = started[2] or {}
equal(initialize.method, 'initialize', 'the first request')
equal({ initialize.params and initialize.params.processId, initialize.params and initialize.params.rootUri },
  { vim.fn.getpid(), vim.uri_from_fname(vim.loop.cwd()) }, 'process and root in initialize')
local first = clients_of(a_buffer)
equal(#first, 1, 'clients of a.asm')

-- A second one is opened in the same server; a file of another type is not.
local b, b_buffer = open('b.asm', { '  .SIZE 8192', '  nop' })
wait_for(function() return did_open(b) ~= nil end, 'didOpen of b.asm')
equal(clients_of(b_buffer), first, 'clients of b.asm')
local _, text_buffer = open('notes.txt', { '.ORG is a directive' })
equal(clients_of(text_buffer), {}, 'clients of notes.txt')
equal(count('initialize'), 1, 'initialize requests for two buffers')

-- Once the server has stopped, the next epromasm buffer starts another.
vim.lsp.stop_client(first[1])
wait_for(function() return vim.lsp.client_is_stopped(first[1]) and count('exit') == 1 end, 'the server stops')
local c, c_buffer = open('c.asm', { '        .ORG 5', '        wai' })
wait_for(function() return did_open(c) ~= nil end, 'didOpen of c.asm')
equal(count('initialize'), 2, 'initialize requests after a restart')
local second = clients_of(c_buffer)
check(#second == 1 and second[1] ~= first[1], 'c.asm has a new client: ' .. vim.inspect(second))

vim.lsp.stop_client(vim.lsp.get_active_clients())
wait_for(function() return count('exit') == 2 end, 'the second server stops')

vim.fn.writefile(vim.list_extend({ string.format('nvim lsp: %d checks, %d failed', checks, #failures) },
  vim.list_slice(failures, 1, 50)), report)
vim.cmd(#failures == 0 and 'qall!' or 'cquit!')
