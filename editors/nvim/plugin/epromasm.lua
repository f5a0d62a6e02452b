-- Starts the epromasm language server, `epromasm --lsp`, for the buffers of
-- file type epromasm. Written for Neovim 0.7, which has no vim.lsp.start:
-- the client is started with vim.lsp.start_client and each buffer attached
-- to it with vim.lsp.buf_attach_client.
--
-- The command is vim.g.epromasm_command (a list: program and arguments), by
-- default { 'epromasm', '--lsp' }; set it before the first epromasm buffer
-- opens, e.g. vim.g.epromasm_command = { '/opt/epromasm/bin/epromasm', '--lsp' }.
-- One server serves every epromasm buffer of the session; when it has
-- stopped, the next epromasm buffer starts another.
--
-- Each buffer it attaches gets 'omnifunc' set to the client's, unless the
-- buffer has one already (the user's: a global value set in init.lua, or an
-- ftplugin's), and buffer-local normal-mode mappings: K hover, gd definition,
-- gr references, <space>rn rename. A key is left alone when it is mapped
-- already, or when it starts or ends a mapping already there (a mapping of
-- <space>r would otherwise wait 'timeoutlen' for the n): the user's mapping
-- wins. With vim.g.epromasm_no_mappings set (to anything but 0 or false),
-- none is made.

if vim.g.epromasm_command == nil then
  vim.g.epromasm_command = { 'epromasm', '--lsp' }
end

local mappings = {
  { 'K', 'hover' },
  { 'gd', 'definition' },
  { 'gr', 'references' },
  { '<space>rn', 'rename' },
}

local function set_up(buffer)
  if vim.bo[buffer].omnifunc == '' then
    vim.bo[buffer].omnifunc = 'v:lua.vim.lsp.omnifunc'
  end
  local off = vim.g.epromasm_no_mappings
  if off ~= nil and off ~= 0 and off ~= false then
    return
  end
  vim.api.nvim_buf_call(buffer, function()
    for _, mapping in ipairs(mappings) do
      local lhs, action = mapping[1], mapping[2]
      if vim.fn.mapcheck(lhs, 'n') == '' then
        -- Called by name, not held as a function, so that a wrapper put in
        -- vim.lsp.buf later is the one run, and :nmap shows what a key does.
        vim.keymap.set('n', lhs, '<Cmd>lua vim.lsp.buf.' .. action .. '()<CR>',
          { buffer = buffer, desc = 'epromasm: ' .. action })
      end
    end
  end)
end

local client_id = nil

local function attach(buffer)
  local client = client_id and vim.lsp.get_client_by_id(client_id)
  if not client or client.is_stopped() then
    -- nil when the program cannot be started; Neovim says why.
    client_id = vim.lsp.start_client({
      name = 'epromasm',
      cmd = vim.g.epromasm_command,
      root_dir = vim.loop.cwd(),
      -- The server answers a change in milliseconds, but Neovim 0.7 sends
      -- one no sooner than 150 ms after the one before it (a buffer's first,
      -- 150 ms after it is made): while typing, diagnostics would lag so.
      flags = { debounce_text_changes = 20 },
    })
  end
  if client_id then
    vim.lsp.buf_attach_client(buffer, client_id)
    set_up(buffer)
  end
end

vim.api.nvim_create_autocmd('FileType', {
  group = vim.api.nvim_create_augroup('epromasm_lsp', { clear = true }),
  pattern = 'epromasm',
  callback = function(event)
    attach(event.buf)
  end,
})
