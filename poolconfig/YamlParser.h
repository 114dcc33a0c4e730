#pragma once

#include <QByteArray>

#include <yaml.h>

#include <memory>

struct YamlParserDelete
{
    void operator()(yaml_parser_t* parser) const
    {
        yaml_parser_delete(parser);
        delete parser;
    }
};

using YamlParser = std::unique_ptr<yaml_parser_t, YamlParserDelete>;

// A libyaml parser over UTF-8 bytes, which must outlive it; null when libyaml cannot start one
// (out of memory).
inline YamlParser openYamlParser(const QByteArray& utf8)
{
    auto* parser = new yaml_parser_t;
    if (!yaml_parser_initialize(parser)) {
        delete parser;
        return nullptr;
    }
    yaml_parser_set_input_string(parser, reinterpret_cast<const unsigned char*>(utf8.constData()),
                                 std::size_t(utf8.size()));
    yaml_parser_set_encoding(parser, YAML_UTF8_ENCODING);
    return YamlParser(parser);
}
