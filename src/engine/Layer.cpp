// Anchor of the engine layer's library; the layer's classes live in its subfolders.
namespace kv::layer_engine {
int anchor() { return 0; }
}
