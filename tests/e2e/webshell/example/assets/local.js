// Runs on the example's own asset scheme: reports what the page saw to the test server.
(async () => {
  const report = (data) => fetch('https://app.shell.test/__report', { method: 'POST', body: JSON.stringify(data) });
  const result = { kind: 'local', href: location.href };
  try {
    result.echo = await window.__EXAMPLE__.invoke('ex_echo', { from: 'local' });
  } catch (e) {
    result.echo_error = String(e);
  }
  if (document.readyState === 'loading') await new Promise((r) => document.addEventListener('DOMContentLoaded', r));
  const marker = document.getElementById('marker');
  result.marker = marker && marker.textContent;
  await report(result);
})();
