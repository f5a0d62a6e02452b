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

if vim.g.epromasm_command == nil then
  vim.g.epromasm_command = { 'epromasm', '--lsp' }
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
  end
end

vim.api.nvim_create_autocmd('FileType', {
  group = vim.api.nvim_create_augroup('epromasm_lsp', { clear = true }),
  pattern = 'epromasm',
  callback = function(event)
    attach(event.buf)
  end,
})
