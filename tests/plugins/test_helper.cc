// A library that a test plugin needs (needs_helper.so), found beside the
// plugin in the plugin folder.

extern "C" __attribute__((visibility("default"))) int testhelper_value() { return 42; }
