-- Runs in Neovim 0.7 started without user files (-u NONE), with g:binary the
-- epromasm program, g:editors the repository's editors/ folder, g:work an
-- empty folder and g:report the file that gets the report. Quits with an
-- error status on any failure.
local binary, editors, work, report = vim.g.binary, vim.g.editors, vim.g.work, vim.g.report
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

-- What the editor and the server do in turn is waited for, at most 10 s.
local function wait_for(condition, what)
  return check(vim.wait(10000, condition, 20), 'never happened: ' .. what)
end

-- Neovim reports a server that quits with a status other than 0 this way.
local notices = {}
vim.notify = function(message, level)
  table.insert(notices, { message = message, level = level })
end

-- The shipped plugin starts the server: one for every epromasm buffer,
-- from a FileType autocommand.
vim.g.epromasm_command = { binary, '--lsp' }
vim.opt.runtimepath:prepend(editors .. '/vim')
vim.opt.runtimepath:prepend(editors .. '/nvim')
vim.cmd('filetype plugin on')
vim.cmd('runtime! plugin/epromasm.lua')

-- The report, then quit: with an error status when a check failed.
local function finish()
  local lines_out = {
    string.format('%d checks, %d failed', checks, #failures),
  }
  for _, failure in ipairs(failures) do
    table.insert(lines_out, 'FAIL: ' .. failure)
  end
  vim.fn.writefile(lines_out, report)
  vim.cmd(#failures == 0 and 'qall!' or 'cquit!')
end

-- "été" is three UTF-16 units and five bytes: every column below is a byte
-- column as Neovim counts them, from positions the server counts in units.
local program = {
  '; a program with an error and a warning',  -- 1
  '\t.ORG $0000',                              -- 2
  'été:\tclr',                                 -- 3: 0000 00
  '\tldj loop',                                -- 4: 0001 43 00
  '\tloop:\tsub #1',                           -- 5: 0003 31
  '\tadd #0',                                  -- 6: 0004 20, the warning
  '\tjmp été',                                 -- 7: 0005 58
  'étéx: foo',                                 -- 8: the error
}
local file = work .. '/prog.asm'
vim.fn.writefile(program, file)
vim.cmd('cd ' .. vim.fn.fnameescape(work))
vim.cmd('edit ' .. vim.fn.fnameescape(file))
local buffer = vim.api.nvim_get_current_buf()
equal(vim.bo.filetype, 'epromasm', 'the file type the shipped detection gives')

local function client()
  return vim.lsp.buf_get_clients(buffer)[next(vim.lsp.buf_get_clients(buffer)) or 0]
end
if not wait_for(function() return client() ~= nil and client().initialized end,
    'the server initialized') then
  finish()  -- nothing else can be checked
end
equal(client().config.flags.debounce_text_changes, 20, 'the client\'s wait before it sends a change')

-- What the plugin sets for the buffer: the client's completion, and the
-- keys to the client's requests.
local function buffer_mappings(of)
  local found = {}
  for _, m in ipairs(vim.api.nvim_buf_get_keymap(of, 'n')) do
    found[m.lhs] = m.rhs
  end
  return found
end
local all_mappings = {
  K = '<Cmd>lua vim.lsp.buf.hover()<CR>',
  gd = '<Cmd>lua vim.lsp.buf.definition()<CR>',
  gr = '<Cmd>lua vim.lsp.buf.references()<CR>',
  [' rn'] = '<Cmd>lua vim.lsp.buf.rename()<CR>',
}
equal(vim.bo[buffer].omnifunc, 'v:lua.vim.lsp.omnifunc', 'the buffer\'s omnifunc')
equal(buffer_mappings(buffer), all_mappings, 'the buffer\'s mappings')

-- The keys as typed, mappings applied.
local function press(keys)
  vim.api.nvim_feedkeys(vim.api.nvim_replace_termcodes(keys, true, false, true), 'mx', false)
end

-- Diagnostics, in the order of their lines.
local function diagnostics()
  local found = {}
  for _, d in ipairs(vim.diagnostic.get(buffer)) do
    table.insert(found, { lnum = d.lnum, col = d.col, end_col = d.end_col, severity = d.severity,
      message = d.message, source = d.source })
  end
  table.sort(found, function(a, b) return a.lnum < b.lnum end)
  return found
end
local expected_diagnostics = {
  { lnum = 5, col = 5, end_col = 7, severity = vim.diagnostic.severity.WARN, source = 'epromasm',
    message = 'The Immediate argument 0 is encoded as the one byte $20, the first byte of the '
      .. 'two-byte form; write #$00 for the two-byte form.' },
  { lnum = 7, col = 8, end_col = 11, severity = vim.diagnostic.severity.ERROR, source = 'epromasm',
    message = 'Unknown Mnemonic: foo' },
}
wait_for(function() return #diagnostics() == 2 end, 'two diagnostics')
equal(diagnostics(), expected_diagnostics, 'the diagnostics')

-- Hover, from K: the floating window's lines.
local function hover_at(row, col)
  for _, win in ipairs(vim.api.nvim_list_wins()) do
    if vim.api.nvim_win_get_config(win).relative ~= '' then
      vim.api.nvim_win_close(win, true)
    end
  end
  local window = vim.api.nvim_get_current_win()
  vim.api.nvim_win_set_cursor(0, { row, col })
  press('K')
  local lines = nil
  vim.wait(10000, function()
    for _, win in ipairs(vim.api.nvim_list_wins()) do
      if vim.api.nvim_win_get_config(win).relative ~= '' then
        lines = vim.api.nvim_buf_get_lines(vim.api.nvim_win_get_buf(win), 0, -1, false)
        return true
      end
    end
    return false
  end, 20)
  vim.api.nvim_set_current_win(window)
  return lines
end
equal(hover_at(4, 1), { '0001: 43 00', 'ldj, Immediate, two-byte address form' }, 'hover on ldj')
equal(hover_at(4, 6), { 'loop: 000003, used 1 time', 'Forward LDJ Reference At: 000001' },
  'hover on a use of loop')
equal(hover_at(7, 7), { 'été: 000000, used 1 time', 'Backward DirectPage Reference At: 000005' },
  'hover on a use of été')

-- Go to definition, from gd: where the cursor lands.
local function definition_from(row, col)
  vim.api.nvim_win_set_cursor(0, { row, col })
  press('gd')
  local landed = nil
  vim.wait(10000, function()
    landed = vim.api.nvim_win_get_cursor(0)
    return landed[1] ~= row
  end, 20)
  return landed
end
equal(definition_from(4, 7), { 5, 1 }, 'definition of loop')
equal(definition_from(7, 8), { 3, 0 }, 'definition of été, from its last "é"')

-- References, from gr: the quickfix list Neovim fills, in byte columns
-- from 1, with the definition.
local function references_at(row, col)
  local window = vim.api.nvim_get_current_win()
  vim.fn.setqflist({}, 'r')
  vim.api.nvim_win_set_cursor(0, { row, col })
  press('gr')
  vim.wait(10000, function() return #vim.fn.getqflist() > 0 end, 20)
  vim.cmd('cclose')
  vim.api.nvim_set_current_win(window)
  return vim.tbl_map(function(item)
    return { item.bufnr == buffer, item.lnum, item.col, item.text }
  end, vim.fn.getqflist())
end
equal(references_at(4, 6), { { true, 4, 6, '\tldj loop' }, { true, 5, 2, '\tloop:\tsub #1' } },
  'references of loop')
equal(references_at(3, 3), { { true, 3, 1, 'été:\tclr' }, { true, 7, 6, '\tjmp été' } },
  'references of été, from its definition')

-- Rename: the edits applied to the buffer, then the diagnostics of the
-- changed text.
local function lines()
  return vim.api.nvim_buf_get_lines(buffer, 0, -1, false)
end
local function rename_at(row, col, name)
  vim.api.nvim_win_set_cursor(0, { row, col })
  vim.lsp.buf.rename(name)
end
-- The first from <space>rn, which asks for the name, offering the one at
-- the cursor.
local asked = nil
vim.ui.input = function(opts, on_confirm)
  asked = opts.default
  on_confirm('again')
end
vim.api.nvim_win_set_cursor(0, { 4, 6 })
press('<space>rn')
wait_for(function() return lines()[5] == '\tagain:\tsub #1' end, 'loop renamed')
equal({ asked, lines()[4], lines()[5] }, { 'loop', '\tldj again', '\tagain:\tsub #1' },
  'loop renamed again, the name offered')
rename_at(7, 7, 'début')
wait_for(function() return lines()[3] == 'début:\tclr' end, 'été renamed')
equal({ lines()[3], lines()[7], lines()[8] }, { 'début:\tclr', '\tjmp début', 'étéx: foo' },
  'été renamed début, étéx left alone')
wait_for(function()
  local now = diagnostics()
  return #now == 2 and now[2].lnum == 7
end, 'the diagnostics after the renames')
equal(diagnostics(), expected_diagnostics, 'the diagnostics after the renames')

-- Refused renames reach Neovim as errors, and change nothing.
local function rename_error(row, col, name)
  vim.api.nvim_win_set_cursor(0, { row, col })
  local params = vim.lsp.util.make_position_params()
  params.newName = name
  local answers = vim.lsp.buf_request_sync(buffer, 'textDocument/rename', params, 10000) or {}
  local _, answer = next(answers)
  return answer and answer.error and { code = answer.error.code, message = answer.error.message }
end
local before = lines()
equal(rename_error(3, 1, 'a b'), { code = -32602, message = 'a b is not a valid label name' },
  'rename to a name with a blank')
equal(rename_error(3, 1, 'again'), { code = -32602, message = 'again already names a label' },
  'rename to a name in use')
equal(lines(), before, 'the text after refused renames')

-- A name inside an expression: its hover and its definition; beside the
-- operand's bytes, the expression's value.
local expressions = work .. '/expressions.asm'
vim.fn.writefile({ '\t.ORG $0000', 'TBL:\tnop', '\tldj TBL+2' }, expressions)
vim.cmd('split ' .. vim.fn.fnameescape(expressions))
local expression_buffer = vim.api.nvim_get_current_buf()
wait_for(function() return next(vim.lsp.buf_get_clients(expression_buffer)) ~= nil end,
  'expressions.asm attached')
equal(hover_at(3, 6), { 'TBL: 000000, used 1 time', 'Backward LDJ Reference At: 000001' },
  'hover on a name inside an expression')
equal(hover_at(3, 9), { '0001: 42 00 = $0002 (2)', 'ldj, Immediate, two-byte address form' },
  'hover on an expression')
equal(definition_from(3, 5), { 2, 0 }, 'definition of a name inside an expression')

-- A program of two files: the library's error shows on the main file's
-- .INCLUDE line while the library is not open; gd leads into the library,
-- which then shows its own error and knows the main file's label; a
-- rename edits both.
local function diagnostics_of(of)
  return vim.tbl_map(function(d)
    return { lnum = d.lnum, col = d.col, end_col = d.end_col, severity = d.severity, message = d.message }
  end, vim.diagnostic.get(of))
end
vim.fn.mkdir(work .. '/multi/lib', 'p')
local main_file = work .. '/multi/main.asm'
vim.fn.writefile({ '; asmsyntax=epromasm', 'start:\tldj io_init', '\t.INCLUDE "lib/io.asm"', '\tjmp start' },
  main_file)
vim.fn.writefile({ '; asmsyntax=epromasm', 'io_init:\tnop', '\tbad', '\tjmp start' },
  work .. '/multi/lib/io.asm')
vim.cmd('split ' .. vim.fn.fnameescape(main_file))
local main_buffer = vim.api.nvim_get_current_buf()
wait_for(function() return #diagnostics_of(main_buffer) == 1 end, 'the main file\'s diagnostic')
equal(diagnostics_of(main_buffer), { { lnum = 2, col = 10, end_col = 22,
  severity = vim.diagnostic.severity.ERROR, message = 'In lib/io.asm:3: Unknown Mnemonic: bad' } },
  'the library\'s error on the .INCLUDE line')
vim.api.nvim_win_set_cursor(0, { 2, 12 })
press('gd')
wait_for(function() return vim.api.nvim_get_current_buf() ~= main_buffer end, 'gd into the library')
local io_buffer = vim.api.nvim_get_current_buf()
equal({ vim.fn.fnamemodify(vim.api.nvim_buf_get_name(io_buffer), ':t'), vim.api.nvim_win_get_cursor(0) },
  { 'io.asm', { 2, 0 } }, 'the definition of io_init in the library')
wait_for(function()
  return next(vim.lsp.buf_get_clients(io_buffer)) ~= nil and #diagnostics_of(main_buffer) == 0
    and #diagnostics_of(io_buffer) == 1
end, 'the library open: its error its own')
equal(diagnostics_of(io_buffer), { { lnum = 2, col = 1, end_col = 4,
  severity = vim.diagnostic.severity.ERROR, message = 'Unknown Mnemonic: bad' } },
  'the library\'s diagnostics, start known')
vim.api.nvim_win_set_cursor(0, { 2, 2 })
vim.lsp.buf.rename('io_go')
wait_for(function()
  return vim.api.nvim_buf_get_lines(main_buffer, 1, 2, false)[1] == 'start:\tldj io_go'
end, 'io_init renamed in the main file')
equal({ vim.api.nvim_buf_get_lines(main_buffer, 0, -1, false), vim.api.nvim_buf_get_lines(io_buffer, 0, -1, false) },
  { { '; asmsyntax=epromasm', 'start:\tldj io_go', '\t.INCLUDE "lib/io.asm"', '\tjmp start' },
    { '; asmsyntax=epromasm', 'io_go:\tnop', '\tbad', '\tjmp start' } }, 'io_init renamed io_go in both files')

-- A user's own keys and omnifunc, set before the buffer opens, are kept: gd
-- mapped, <space>r mapped (the plugin's <space>rn would make it wait for
-- the n) and a global omnifunc. The plugin maps the other keys.
local function open_another(name)
  local other = work .. '/' .. name
  vim.fn.writefile({ '\t.ORG $0000', 'start:\tjmp start', '\tjm' }, other)
  vim.cmd('split ' .. vim.fn.fnameescape(other))
  local opened = vim.api.nvim_get_current_buf()
  wait_for(function() return next(vim.lsp.buf_get_clients(opened)) ~= nil end, name .. ' attached')
  return opened
end
vim.keymap.set('n', 'gd', '<Cmd>echo "my gd"<CR>')
vim.keymap.set('n', '<space>r', '<Cmd>echo "my r"<CR>')
vim.go.omnifunc = 'syntaxcomplete#Complete'
local users = open_another('users.asm')
equal({ vim.bo[users].omnifunc, vim.fn.maparg('gd', 'n'), buffer_mappings(users) },
  { 'syntaxcomplete#Complete', '<Cmd>echo "my gd"<CR>', { K = all_mappings.K, gr = all_mappings.gr } },
  'omnifunc, gd and the buffer\'s mappings with the user\'s own')
vim.keymap.del('n', 'gd')
vim.keymap.del('n', '<space>r')
vim.go.omnifunc = ''

-- With g:epromasm_no_mappings, no key is mapped; omnifunc is still set.
vim.g.epromasm_no_mappings = 1
local unmapped = open_another('unmapped.asm')
equal({ vim.bo[unmapped].omnifunc, buffer_mappings(unmapped) }, { 'v:lua.vim.lsp.omnifunc', {} },
  'omnifunc and the buffer\'s mappings with g:epromasm_no_mappings')

-- That omnifunc completes: <C-x><C-o> after "jm" offers the mnemonics. In
-- Insert mode the keys return only once they leave it: a timer looks at the
-- menu the answer brings, then leaves.
local function completions_at(row)
  local words, polls = nil, 0
  local function look()
    polls = polls + 1
    if vim.fn.pumvisible() == 1 or polls > 500 then
      words = vim.tbl_map(function(item) return item.word end, vim.fn.complete_info({ 'items' }).items)
      vim.api.nvim_feedkeys(vim.api.nvim_replace_termcodes('<C-e><Esc>', true, false, true), 'n', false)
    else
      vim.defer_fn(look, 20)
    end
  end
  vim.api.nvim_win_set_cursor(0, { row, 0 })
  vim.defer_fn(look, 20)
  vim.api.nvim_feedkeys(vim.api.nvim_replace_termcodes('A<C-x><C-o>', true, false, true), 'nx!', false)
  table.sort(words)
  return words
end
equal(completions_at(3), { 'jmi', 'jmib', 'jmp' }, 'completions of jm')

-- Stopping the client ends the server with shutdown and exit, status 0.
local id = client().id
vim.lsp.stop_client(id)
wait_for(function() return vim.lsp.get_client_by_id(id) == nil end, 'the server stopped')
for _, notice in ipairs(notices) do
  check(not notice.message:find('quit with exit code'), 'notice: ' .. notice.message)
end

finish()
