// Anchor of the domain layer's library; the layer's classes live in its subfolders.
namespace kv::layer_domain {
int anchor()
{
    return 0;
}
} // namespace kv::layer_domain
