// The show in real time on the page: the programs' start-up with the intro picture, and on the
// viewer's click the music and the frame loop, one pass for each of the browser's frames, until
// Escape or the end of the show runs the quit sequence.
#pragma once

// Shows the intro picture and tells the page it waits for the viewer (the page then calls
// page_start_show); a data tree that does not pass ends the program with status 1.
[[noreturn]] void live_run();
