/*
 * Holds the word lists behind the layout rules, together with the normalisation and counting that
 * go with them. Callers cut a text into words first; clean_word then brings a word into the form
 * the tables use, and the result is looked up as a whole, with no stemming or prefix match.
 * count_menu_words does both steps for a row of words, while reads_as_running_text in
 * word_refine.cpp calls clean_word and function_words itself. The tables are built on first use
 * and are read-only afterwards, so callers share them by reference.
 */
#include "recognition/word_tables.h"

#include "common/utf8.h"

namespace qv {

// A single hit here makes reads_as_running_text keep an item whole when function words are
// enabled, so each entry carries much weight: "Sign in" is not cut because of "in". Some entries,
// such as "no", "on", "up" and "off", are menu words too. In refine_word_positions the function
// word wins, since it is tested first; emit_menu_line in sparse_lines.cpp does not consult this
// table, and there they count as menu words.
const WordSet& function_words() {
  // A function-local static is initialised once, even when several threads make the first call
  // together, and the returned reference stays valid until the program's static objects are
  // destroyed.
  static const WordSet words = {
      "a", "an", "as", "at", "be", "by", "do", "he", "if", "in", "is", "it", "me", "my", "no", "of", "on",
      "or", "so", "to", "up", "us", "we", "and", "are", "but", "can", "did", "for", "had", "has", "her",
      "him", "his", "its", "may", "not", "off", "our", "out", "she", "the", "was", "you", "been", "does",
      "from", "have", "into", "must", "over", "than", "that", "them", "then", "they", "this", "upon", "were",
      "will", "with", "your", "about", "being", "could", "might", "shall", "their", "these", "those", "under",
      "would", "should"};
  return words;
}

// Labels of menus and toolbars, used through count_menu_words to weigh a whole row rather than to
// decide on one word. A new entry must be a single lower-case word without trailing punctuation,
// because lookups use the output of clean_word; "Save As" arrives as two words, so "saveas"
// matches only a label read without its space. Inflected forms need entries of their own, as
// "option" and "options" have.
const WordSet& menu_words() {
  static const WordSet words = {
      "no", "ok", "on", "up", "add", "alt", "cad", "cae", "cam", "cfd", "cut", "esc", "gis", "git", "log",
      "map", "new", "off", "run", "svn", "tab", "top", "yes", "back", "code", "copy", "ctrl", "data", "done",
      "down", "draw", "edit", "exit", "file", "find", "goto", "help", "hide", "home", "left", "make", "mesh",
      "next", "open", "path", "post", "prev", "quit", "redo", "save", "show", "skin", "step", "stop", "test",
      "tool", "tree", "undo", "view", "zoom", "addon", "apply", "build", "chart", "clean", "close", "debug",
      "enter", "image", "layer", "macro", "model", "panel", "paste", "pause", "print", "right", "setup",
      "shift", "space", "stack", "start", "style", "theme", "tools", "watch", "bottom", "cancel", "config",
      "delete", "deploy", "effect", "enable", "export", "filter", "format", "import", "insert", "layout",
      "modify", "option", "output", "plugin", "potion", "recent", "record", "reload", "remove", "revert",
      "review", "saveas", "search", "select", "server", "solver", "thread", "update", "window", "compile",
      "console", "disable", "install", "measure", "monitor", "options", "outline", "package", "potions",
      "profile", "project", "protect", "release", "replace", "restore", "results", "setting", "sidebar",
      "snippet", "toolbar", "upgrade", "analysis", "annotate", "bookmark", "boundary", "coverage", "generate",
      "geometry", "mailings", "material", "navigate", "refactor", "settings", "terminal", "benchmark",
      "configure", "developer", "dimension", "extension", "statusbar", "transform", "breakpoint",
      "fullscreen", "preference", "simulation", "preferences"};
  return words;
}

// Vocabulary for finding words in text that has lost its spaces; "hello" and "world" are both
// listed, as the "Helloworld" example in space_restore.h needs. Entries must stay lower-case ASCII
// letters: restore_part in space_restore.cpp lower-cases a part before splitting it and turns away
// parts with any other character, relying on listed words having none. The single letters "a" and
// "i" are words here as well. This table is separate from the other two, so adding a word here
// does not affect menu or running-text detection.
const WordSet& dictionary_words() {
  static const WordSet words = {
      "a", "an", "the", "is", "are", "was", "were", "be", "been", "being", "have", "has", "had", "do", "does",
      "did", "will", "would", "shall", "should", "may", "might", "can", "could", "must", "need", "to", "of",
      "in", "on", "at", "by", "for", "with", "from", "about", "into", "through", "during", "before", "after",
      "above", "below", "between", "out", "off", "over", "under", "again", "further", "then", "once", "here",
      "there", "when", "where", "why", "how", "all", "both", "each", "few", "more", "most", "other", "some",
      "such", "no", "not", "only", "own", "same", "so", "than", "too", "very", "just", "because", "as", "if",
      "or", "and", "but", "what", "which", "who", "this", "that", "these", "those", "it", "its", "he", "she",
      "we", "they", "me", "him", "her", "us", "them", "my", "your", "his", "our", "their", "i", "you", "file",
      "edit", "view", "run", "help", "menu", "open", "save", "close", "new", "delete", "copy", "cut", "paste",
      "select", "find", "replace", "insert", "format", "tool", "window", "project", "build", "debug", "test",
      "code", "data", "type", "name", "value", "key", "class", "def", "return", "import", "self", "text",
      "image", "result", "error", "true", "false", "none", "list", "dict", "set", "tuple", "int", "str",
      "float", "print", "input", "output", "function", "method", "object", "property", "event", "handler",
      "callback", "parameter", "argument", "variable", "constant", "expression", "statement", "condition",
      "loop", "range", "index", "item", "element", "api", "app", "config", "cache", "log", "info", "warning",
      "translate", "language", "source", "target", "model", "engine", "server", "client", "request",
      "response", "header", "body", "status", "url", "path", "directory", "hello", "world", "example",
      "sample", "demo", "version", "update", "create", "read", "write", "remove", "add", "get", "check",
      "load", "start", "stop", "reset", "clear", "enable", "disable", "show", "hide", "toggle", "click",
      "press", "button", "label", "title", "field", "form", "panel", "page", "screen", "dialog", "popup",
      "toolbar", "sentence", "empty", "string", "results", "option", "settings", "preferences", "content",
      "context", "layout", "design", "style", "theme", "color", "size", "width", "height", "margin",
      "padding", "border", "background", "foreground", "font", "icon", "logo", "link", "search", "filter",
      "sort", "order", "action", "command", "process", "thread", "task", "queue", "stack", "heap", "tree",
      "node", "graph", "edge", "point", "line", "circle", "area", "volume", "speed", "count", "total", "sum",
      "avg", "min", "max", "abs", "len", "mod", "pow", "any", "one", "two", "six", "ten", "via", "per", "yet",
      "nor", "age", "use", "way", "day", "put", "let", "try", "sub", "end", "top", "mid", "pro", "pre",
      "post", "main", "base", "core", "lib", "pkg", "src", "dst", "ref", "ptr", "doc", "spec", "step", "next",
      "prev", "first", "last", "head", "tail", "init", "term", "rule", "mode", "flag", "bit", "byte", "word",
      "block", "frame", "slot", "map", "pair", "array", "vector", "matrix", "table", "row", "column", "cell",
      "domain", "scope", "space", "state", "phase", "stage", "level", "layer", "channel", "branch", "tag",
      "mark", "sign", "kind", "shape", "pattern", "match", "regex", "token", "parse", "scan", "flush", "seek",
      "tell", "encode", "decode", "convert", "compile", "eval", "exec", "apply", "call", "invoke", "bind",
      "assign", "merge", "split", "join", "slice", "splice", "concat", "append", "prepend", "pop", "shift",
      "push", "unshift", "swap", "exchange", "reverse", "rotate", "shuffle", "unique", "distinct", "reduce",
      "fold", "flatten", "zip", "unzip", "clone", "deep", "shallow", "extend", "inherit", "derive", "compose",
      "delegate", "proxy", "emit", "dispatch", "broadcast", "subscribe", "unsubscribe", "listen", "notify",
      "trigger", "resolve", "reject", "fulfill", "await", "async", "sync", "lock", "unlock", "acquire",
      "release", "connect", "disconnect", "attach", "detach", "mount", "unmount", "unload", "export",
      "require", "provide", "inject", "begin", "commit", "rollback", "abort", "finish", "complete",
      "terminate", "pause", "resume", "restart", "retry", "activate", "deactivate", "switch", "display",
      "render", "draw", "paint", "refresh", "repaint", "validate", "verify", "confirm", "deny", "accept",
      "allow", "grant", "revoke", "serialize", "deserialize", "compress", "decompress", "encrypt", "decrypt",
      "hash", "send", "receive", "transmit", "acknowledge", "reply", "respond", "offer", "propose", "suggest",
      "recommend", "advise", "destroy", "construct", "destruct", "initialize", "finalize", "allocate",
      "deallocate", "reserve", "truncate", "share", "exclusive", "wait", "signal", "sleep", "wake", "yield",
      "fork", "spawn", "kill", "interrupt", "suspend"};
  return words;
}

// Only the end of the word is stripped: "Save..." becomes "save", but an opening quote or an inner
// apostrophe stays and takes part in the lookup. The one-character ellipsis is not in the set, so
// "Save…" keeps it and matches no entry. A word made up entirely of these marks becomes an empty
// string, which is in none of the tables. The marks are all ASCII, so the cut cannot fall inside a
// multi-byte UTF-8 character.
std::string clean_word(std::string_view word) {
  const size_t end = word.find_last_not_of(",.;:!?'\"");
  // Lower-casing ASCII is enough: only ASCII words stand in the tables.
  return utf8::ascii_lower(end == std::string_view::npos ? std::string_view() : word.substr(0, end + 1));
}

// Gives both callers, emit_menu_line and is_menu_row in word_refine.cpp, the same basis for
// judging a row. Repeated words count each time they occur.
MenuWordCount count_menu_words(const std::vector<std::string>& words) {
  MenuWordCount count;
  for (const std::string& word : words) {
    // Counted before the lookup, so that unlisted words and bare separators lower the menu share:
    // "File | Edit", cut at its spaces, gives 2 menu words out of 3.
    ++count.words;
    if (menu_words().count(clean_word(word))) ++count.menu;
  }
  return count;
}

}  // namespace qv
