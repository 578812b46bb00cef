// The page's side of the broker client (WebMosquitto.cpp): one MQTT-over-websockets connection per
// client record at a time, made by the page's MQTT client (the `mqtt` script that web/build.sh puts
// beside the game), each of its events handed to the record's queue. Linked with --js-library.
// Every function runs on the page's thread (a worker's call waits for it there), where the
// sockets live.
mergeInto(LibraryManager.library, {
  $ferrolinMqtt: {
    clients: {},  // record address -> { client, generation, connected, closed }
    kConnack: 1,
    kMessage: 2,
    kPublished: 3,
    kClosed: 4,
    bytesToText: function(ptr, length) {
      // A copy first: the heap may be shared memory, which the decoder does not read.
      return length > 0 ? new TextDecoder().decode(HEAPU8.slice(ptr, ptr + length)) : '';
    },
    // Hands one event to the record, if the connection is still the record's current one.
    post: function(m, state, kind, code, topic, payload) {
      if (ferrolinMqtt.clients[m] !== state) return;
      let tp = 0, pp = 0;
      const length = payload ? payload.length : 0;
      if (topic !== null) {
        const n = lengthBytesUTF8(topic) + 1;
        tp = _malloc(n);
        if (!tp) return;
        stringToUTF8(topic, tp, n);
      }
      if (length > 0) {
        pp = _malloc(length);
        if (!pp) { _free(tp); return; }
        HEAPU8.set(payload, pp);
      }
      try {
        Module['_ferrolin_mqtt_event'](m, state.generation, kind, code, tp, pp, length);
      } finally {
        if (tp) _free(tp);
        if (pp) _free(pp);
      }
    },
  },

  ferrolin_mqtt_available__proxy: 'sync',
  ferrolin_mqtt_available: function() {
    return (typeof mqtt !== 'undefined' && typeof mqtt.connect === 'function') ? 1 : 0;
  },

  ferrolin_mqtt_connect__deps: ['$ferrolinMqtt'],
  ferrolin_mqtt_connect__proxy: 'sync',
  ferrolin_mqtt_connect: function(m, generation, host, port, clientId, username, password, willTopic, willPayload,
                                  willLength, willQos, keepAlive, clean) {
    if (typeof mqtt === 'undefined') return 0;
    const old = ferrolinMqtt.clients[m];
    if (old) {
      delete ferrolinMqtt.clients[m];
      old.client.end(true);
    }
    let address = UTF8ToString(host);
    if (address.indexOf(':') >= 0 && address[0] !== '[') address = '[' + address + ']';
    const secure = typeof location !== 'undefined' && location.protocol === 'https:';
    const url = (secure ? 'wss://' : 'ws://') + address + ':' + port + '/';
    const options = {
      clientId: UTF8ToString(clientId),
      username: UTF8ToString(username),
      password: UTF8ToString(password),
      clean: !!clean,
      keepalive: keepAlive,
      protocolVersion: 4,
      reconnectPeriod: 0,  // the transport's network thread tries again, as it does on a computer
      connectTimeout: 30000,
      queueQoSZero: false,
    };
    if (willTopic) {
      options.will = { topic: UTF8ToString(willTopic), payload: ferrolinMqtt.bytesToText(willPayload, willLength),
                       qos: willQos, retain: false };
    }
    let client;
    try {
      client = mqtt.connect(url, options);
    } catch (e) {
      console.log('online: the page\'s MQTT client failed: ' + e);
      return 0;
    }
    const state = { client, generation, connected: false, closed: false };
    ferrolinMqtt.clients[m] = state;
    client.on('connect', () => {
      state.connected = true;
      ferrolinMqtt.post(m, state, ferrolinMqtt.kConnack, 0, null, null);
    });
    // A refusal (the name or the password) comes as an error with the broker's answer.
    client.on('error', (e) => {
      if (e && typeof e.code === 'number' && e.code > 0 && !state.connected)
        ferrolinMqtt.post(m, state, ferrolinMqtt.kConnack, e.code, null, null);
    });
    client.on('close', () => {
      if (state.closed) return;
      state.closed = true;
      state.connected = false;
      ferrolinMqtt.post(m, state, ferrolinMqtt.kClosed, 0, null, null);
      client.end(true);
    });
    client.on('message', (topic, payload, packet) => {
      ferrolinMqtt.post(m, state, ferrolinMqtt.kMessage, packet ? packet.qos : 0, topic, payload);
    });
    return 1;
  },

  ferrolin_mqtt_subscribe__deps: ['$ferrolinMqtt'],
  ferrolin_mqtt_subscribe__proxy: 'sync',
  ferrolin_mqtt_subscribe: function(m, topic, qos) {
    const state = ferrolinMqtt.clients[m];
    if (!state || !state.connected) return 0;
    state.client.subscribe(UTF8ToString(topic), { qos });
    return 1;
  },

  ferrolin_mqtt_publish__deps: ['$ferrolinMqtt'],
  ferrolin_mqtt_publish__proxy: 'sync',
  ferrolin_mqtt_publish: function(m, topic, payload, length, qos, retain, mid) {
    const state = ferrolinMqtt.clients[m];
    if (!state || !state.connected) return 0;
    const text = ferrolinMqtt.bytesToText(payload, length);
    state.client.publish(UTF8ToString(topic), text, { qos, retain: !!retain }, (error) => {
      // Acknowledged (QoS 1 and 2) or sent (QoS 0).
      if (!error) ferrolinMqtt.post(m, state, ferrolinMqtt.kPublished, mid, null, null);
    });
    return 1;
  },

  ferrolin_mqtt_end__deps: ['$ferrolinMqtt'],
  ferrolin_mqtt_end__proxy: 'sync',
  ferrolin_mqtt_end: function(m, forget) {
    const state = ferrolinMqtt.clients[m];
    if (!state) return;
    if (forget) {
      delete ferrolinMqtt.clients[m];
      state.client.end(true);
      return;
    }
    // What is already handed to the client goes out before the close, which the loop then hears.
    state.client.end(false);
  },
});
