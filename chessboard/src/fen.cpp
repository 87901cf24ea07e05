#include <charconv>
#include <string_view>

#include "chessboard/position.hpp"

namespace chessboard {

namespace {

constexpr std::string_view piece_letters = "PNBRQKpnbrqk";

bool parse_number(std::string_view text, std::uint16_t& out) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc{} && end == text.data() + text.size();
}

}  // namespace

std::expected<Position, std::string> Position::from_fen(std::string_view text) {
    std::string_view fields[6];
    int n = 0;
    while (n < 6) {
        std::size_t start = text.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        text.remove_prefix(start);
        std::size_t end = text.find(' ');
        fields[n++] = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end);
    }
    if (n < 4 || text.find_first_not_of(' ') != std::string_view::npos)
        return std::unexpected("FEN needs four to six fields");

    Setup setup;
    int rank = 7, file = 0;
    for (char c : fields[0]) {
        if (c == '/') {
            if (file != 8 || rank == 0) return std::unexpected("malformed piece placement");
            --rank;
            file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
            if (file > 8) return std::unexpected("malformed piece placement");
        } else {
            std::size_t code = piece_letters.find(c);
            if (code == std::string_view::npos || file > 7) return std::unexpected("malformed piece placement");
            setup.placement[rank * 8 + file++] = std::uint8_t(code);
        }
    }
    if (rank != 0 || file != 8) return std::unexpected("malformed piece placement");

    if (fields[1] == "w")
        setup.side_to_move = White;
    else if (fields[1] == "b")
        setup.side_to_move = Black;
    else
        return std::unexpected("side to move must be w or b");

    if (fields[2] != "-") {
        for (char c : fields[2]) {
            Bitboard rook = c == 'K' ? bit(7) : c == 'Q' ? bit(0) : c == 'k' ? bit(63) : c == 'q' ? bit(56) : 0;
            if (!rook || (setup.castling_rooks & rook)) return std::unexpected("malformed castling rights");
            setup.castling_rooks |= rook;
        }
    }

    if (fields[3] != "-") {
        Square ep = parse_square(fields[3]);
        if (ep == no_square || rank_of(ep) != (setup.side_to_move == White ? 5u : 2u))
            return std::unexpected("malformed en-passant square");
        setup.en_passant_file = std::uint8_t(file_of(ep));
    }
    if (n >= 5 && !parse_number(fields[4], setup.halfmove_clock)) return std::unexpected("malformed half-move clock");
    if (n >= 6 && !parse_number(fields[5], setup.fullmove_number)) return std::unexpected("malformed move number");
    return build(setup);
}

std::string Position::fen() const {
    std::string text;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            std::uint8_t code = board_[rank * 8 + file];
            if (code == no_piece) {
                ++empty;
                continue;
            }
            if (empty) text += char('0' + empty);
            empty = 0;
            text += piece_letters[code];
        }
        if (empty) text += char('0' + empty);
        if (rank) text += '/';
    }
    text += side_ == White ? " w " : " b ";
    std::size_t before = text.size();
    if (castling_ & bit(7)) text += 'K';
    if (castling_ & bit(0)) text += 'Q';
    if (castling_ & bit(63)) text += 'k';
    if (castling_ & bit(56)) text += 'q';
    if (text.size() == before) text += '-';
    text += ' ';
    text += square_name(en_passant_);
    text += ' ' + std::to_string(halfmove_) + ' ' + std::to_string(fullmove_);
    return text;
}

}  // namespace chessboard
