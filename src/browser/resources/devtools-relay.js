// Runs in the hidden DevTools page: every protocol message for the frontend goes to the relay object
// of the web channel; the inspector itself is not loaded.
(function () {
  if (window.__velmoraChannel) return true;
  window.__velmoraChannel = true;
  window.InspectorFrontendAPI = window.InspectorFrontendAPI || new Proxy({}, { get: () => () => {} });
  let out = null;
  const early = [];
  new QWebChannel(qt.webChannelTransport, (channel) => {
    out = channel.objects.relay;
    for (const m of early) out.deliver(m);
    early.length = 0;
  });
  // Events that nobody in the program reads stay here: a page's every request would otherwise
  // cross to the program several times. Replies (they start with their id) and the browser's own
  // Target events always pass.
  let wanted = null;
  window.__velmoraWantedEvents = (list) => { wanted = list ? new Set(list) : null; };
  const head = /^\{"method":"([A-Za-z]+\.[A-Za-z]+)"/;
  const relay = (m) => {
    if (wanted) {
      const h = head.exec(m);
      if (h && !h[1].startsWith('Target.') && !wanted.has(h[1])) return;
    }
    if (out) out.deliver(m); else early.push(m);
  };
  DevToolsAPI.dispatchMessage = relay;
  let buffer = '', expected = 0;
  DevToolsAPI.dispatchMessageChunk = (chunk, size) => {
    if (size) { buffer = ''; expected = size; }
    buffer += chunk;
    if (new TextEncoder().encode(buffer).length >= expected) { const m = buffer; buffer = ''; expected = 0; relay(m); }
  };
  return true;
})()
