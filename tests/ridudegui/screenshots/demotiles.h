#pragma once

namespace velomira::test {
class FakeHttpServer;
}

// Serves tiles of a made-up country from 127.0.0.1, each its own shade with a
// road grid, and points the maps' settings at them; false when the server
// cannot listen.
bool serveDemoTiles(velomira::test::FakeHttpServer& tiles);
