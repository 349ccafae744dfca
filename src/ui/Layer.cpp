// Anchor of the ui layer's library; the layer's classes live in its subfolders.
namespace kv::layer_ui {
int anchor()
{
    return 0;
}
} // namespace kv::layer_ui
