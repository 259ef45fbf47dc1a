// The shell's script API, run in the top frame before any page script. The native side
// calls this function with the global name, this run's invoke key and the channel name;
// the key stays in this closure, out of reach of page scripts and frames.
(function (globalName, invokeKey, channelName) {
  'use strict';
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers[channelName];
  if (!channel) return;

  // Taken before any page script can replace them.
  const post = channel.postMessage;
  const apply = Reflect.apply;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const then = Promise.prototype.then;
  const reject = Promise.reject.bind(Promise);
  const ArrayBufferCtor = ArrayBuffer;
  const isView = ArrayBuffer.isView;
  const Bytes = Uint8Array;
  const subarray = Uint8Array.prototype.subarray;
  const fromCharCode = String.fromCharCode;
  const encode = window.btoa.bind(window);
  const MapCtor = Map;
  const mapGet = Map.prototype.get;
  const mapSet = Map.prototype.set;
  const mapDelete = Map.prototype.delete;
  const reportError = console.error.bind(console);
  const defineProperty = Object.defineProperty;
  const freeze = Object.freeze;

  function base64(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000)
      text += apply(fromCharCode, null, apply(subarray, bytes, [i, i + 0x8000]));
    return encode(text);
  }

  function errorText(error) {
    return error && error.message !== undefined ? String(error.message) : String(error);
  }

  function invoke(command, args) {
    let body;
    let name;
    let isBytes = false;
    try {
      name = String(command);
      if (args instanceof ArrayBufferCtor) {
        body = base64(new Bytes(args));
        isBytes = true;
      } else if (isView(args)) {
        body = base64(new Bytes(args.buffer, args.byteOffset, args.byteLength));
        isBytes = true;
      } else {
        body = stringify(args === undefined ? {} : args);
        if (body === undefined) body = 'null';
      }
    } catch (e) {
      return reject(errorText(e));
    }
    const sent = apply(post, channel, [invokeKey + (isBytes ? 'b' : 'j') + name.length + ':' + name + body]);
    return apply(then, sent, [
      (text) => parse(text),
      (error) => {
        throw errorText(error);
      },
    ]);
  }

  const listeners = new MapCtor();
  let nextHandler = 1;

  function listen(event, handler) {
    if (typeof handler !== 'function') return reject('listen: the handler must be a function');
    let name;
    try {
      name = String(event);
    } catch (e) {
      return reject(errorText(e));
    }
    const id = nextHandler++;
    apply(mapSet, listeners, [id, handler]);
    return apply(then, invoke('core:event|listen', { event: name, handler: id }), [
      () => () => {
        apply(mapDelete, listeners, [id]);
        return invoke('core:event|unlisten', { event: name, handler: id });
      },
      (error) => {
        apply(mapDelete, listeners, [id]);
        throw error;
      },
    ]);
  }

  function deliver(event, ids, payload) {
    for (let i = 0; i < ids.length; i++) {
      const handler = apply(mapGet, listeners, [ids[i]]);
      if (!handler) continue;
      try {
        handler({ event, id: ids[i], payload });
      } catch (e) {
        reportError(e);
      }
    }
  }

  const api = { invoke, listen };
  defineProperty(api, '__deliver', { value: deliver });
  defineProperty(window, globalName, { value: freeze(api), writable: false, configurable: false, enumerable: false });
})
